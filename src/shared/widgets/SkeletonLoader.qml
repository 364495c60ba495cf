pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// A placeholder block with a sheen that sweeps left to right every 1200 ms.
Item {
    id: skeleton

    property real radius: 8
    property real phase // from -1 to 1, moved by the animation below

    implicitWidth: 120
    implicitHeight: 20

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: skeleton.radius
        color: VlmColors.field
        visible: false
    }

    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(skeleton.width * skeleton.phase, 0)
        end: Qt.point(skeleton.width * (skeleton.phase + 1), skeleton.height)
        gradient: Gradient {
            GradientStop { position: 0; color: VlmColors.field }
            GradientStop { position: 0.35; color: VlmColors.field }
            GradientStop { position: 0.5; color: VlmColors.placeholderHighlight }
            GradientStop { position: 0.65; color: VlmColors.field }
            GradientStop { position: 1; color: VlmColors.field }
        }
    }

    NumberAnimation on phase {
        from: -1
        to: 1
        duration: 1200
        loops: Animation.Infinite
        running: skeleton.visible
    }
}

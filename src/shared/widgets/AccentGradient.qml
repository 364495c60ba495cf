pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The accent gradient, top left to bottom right, in a rounded box.
Item {
    id: box

    property real radius: 0

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: box.radius
        visible: false
    }

    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(box.width, box.height)
        gradient: Gradient {
            GradientStop { position: 0; color: VlmColors.accent }
            GradientStop { position: 1; color: VlmColors.accentEnd }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Velmora

// A round player control. It never takes the keyboard focus, so the keys
// keep driving the player; `remoteFocus` rings it while the remote's focus
// is on it.
AbstractButton {
    id: control

    property string iconName
    property real size: 44
    property bool gradient: false
    property real glowBlur: 20
    property color iconColor: VlmColors.white
    property string tooltip
    // A menu of this button is open: its tooltip would cover the first entry.
    property bool menuOpen: false
    property bool remoteFocus: false

    focusPolicy: Qt.NoFocus
    implicitWidth: size
    implicitHeight: size
    hoverEnabled: true

    // Hidden controls are disabled: no tooltip stays on the picture.
    ToolTip.visible: tooltip !== "" && hovered && enabled && !menuOpen
    ToolTip.text: tooltip
    ToolTip.delay: 600

    background: Item {
        RectangularGlow {
            anchors.fill: parent
            visible: control.gradient
            glowRadius: control.glowBlur / 2
            cornerRadius: width / 2 + glowRadius
            color: VlmColors.glow
        }
        // A dark disc keeps the icon readable over a bright picture.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            visible: !control.gradient
            color: Qt.rgba(0, 0, 0, 0.45)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            visible: !control.gradient
            color: VlmColors.white
            opacity: control.pressed ? 0.22 : control.hovered ? 0.14 : 0.0
        }
        AccentGradient {
            anchors.fill: parent
            radius: width / 2
            visible: control.gradient
        }
        FocusRing {
            objectName: "focusRing"
            shown: control.remoteFocus
            radius: width / 2
        }
    }

    contentItem: Item {
        VlmIcon {
            anchors.centerIn: parent
            size: control.size * 0.6
            name: control.iconName
            color: control.iconColor
        }
    }
}

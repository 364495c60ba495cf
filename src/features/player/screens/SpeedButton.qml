pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// Shows the current speed ("1.0x") and opens the list of speeds.
AbstractButton {
    id: control

    property real speed: 1.0
    // The rates offered, and how a rate reads ("1.0x"); the player gives both.
    property var speeds: []
    property var labelOf: rate => String(rate)
    function label(rate) {
        const of = control.labelOf
        return of(rate)
    }
    signal speedChosen(real rate)
    readonly property bool menuOpen: menu.visible
    property bool remoteFocus: false
    // Opened by the remote: the keys go into the list, on the speed in use.
    function openByKeys() {
        menu.openByKeys(control)
    }

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    implicitWidth: Math.max(56, speedLabel.implicitWidth + 20)
    implicitHeight: 44
    onClicked: menu.popup(control, 0, control.height)

    ToolTip.visible: hovered && enabled && !menu.visible
    ToolTip.text: "Playback speed"
    ToolTip.delay: 600

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: VlmColors.white
            opacity: control.pressed ? 0.22 : control.hovered ? 0.14 : 0.08
        }
        FocusRing {
            shown: control.remoteFocus
            radius: height / 2
        }
    }
    contentItem: Text {
        id: speedLabel
        objectName: "speedLabel"
        text: control.label(control.speed)
        font: AppTheme.labelLarge
        color: VlmColors.white
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    TrackMenu {
        id: menu
        checks: false
        implicitWidth: 140
        entries: control.speeds.map(rate => ({ label: control.label(rate), value: rate }))
        current: control.speed
        onChosen: value => control.speedChosen(value)
    }
}

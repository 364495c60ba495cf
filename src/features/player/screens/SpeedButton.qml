import QtQuick
import QtQuick.Controls
import Velmora

// Shows the current speed ("1.0x") and opens the list of speeds.
AbstractButton {
    id: control

    property real speed: 1.0
    signal speedChosen(real rate)

    readonly property var speeds: [0.5, 0.75, 1.0, 1.25, 1.5, 2.0]

    // The shortest text that reads back as the number, with a digit after the point.
    function label(rate) {
        const text = String(rate)
        return (text.indexOf(".") < 0 ? text + ".0" : text) + "x"
    }

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    implicitWidth: Math.max(56, speedLabel.implicitWidth + 20)
    implicitHeight: 44
    onClicked: menu.popup(control, 0, control.height)

    ToolTip.visible: hovered
    ToolTip.text: "Playback speed"
    ToolTip.delay: 600

    background: Rectangle {
        radius: height / 2
        color: VlmColors.white
        opacity: control.pressed ? 0.22 : control.hovered ? 0.14 : 0.08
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
        entries: control.speeds.map(rate => ({
            label: control.label(rate),
            value: rate,
            selected: rate === control.speed,
            bold: rate === control.speed
        }))
        onChosen: value => control.speedChosen(value)
    }
}

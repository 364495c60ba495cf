import QtQuick
import Velmora

// A short message at the bottom of the window.
Rectangle {
    id: toast

    property int duration: 1200

    function show(text) {
        label.text = text
        opacity = 1
        timer.restart()
    }

    objectName: "toast"
    radius: AppTheme.fieldRadius
    color: VlmColors.surface
    border.width: 1
    border.color: VlmColors.field
    implicitWidth: label.implicitWidth + 40
    implicitHeight: label.implicitHeight + 20
    opacity: 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Text {
        id: label
        objectName: "toastText"
        anchors.centerIn: parent
        font: AppTheme.bodyMedium
        color: VlmColors.white
    }
    Timer {
        id: timer
        interval: toast.duration
        onTriggered: toast.opacity = 0
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Covers the picture when the stream failed twice: the message, "Retry" and "Back".
Rectangle {
    id: overlay

    property string message
    signal retry()
    signal back()

    color: VlmColors.backgroundVeil
    onVisibleChanged: if (visible) retryButton.forceActiveFocus()

    // Nothing under the veil reacts to the pointer.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    Column {
        anchors.centerIn: parent
        spacing: 20

        VlmIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error"
            size: 56
            color: VlmColors.error
        }
        Text {
            objectName: "errorMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, overlay.width - 80)
            text: overlay.message
            font: AppTheme.titleLarge
            color: VlmColors.white
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            VlmButton {
                id: retryButton
                objectName: "retryButton"
                text: "Retry"
                icon.source: "qrc:/icons/refresh.svg"
                handler: () => overlay.retry()
                KeyNavigation.right: backButton
            }
            VlmButton {
                id: backButton
                objectName: "errorBackButton"
                text: "Back"
                outlined: true
                icon.source: "qrc:/icons/back.svg"
                handler: () => overlay.back()
                KeyNavigation.left: retryButton
            }
        }
    }
}

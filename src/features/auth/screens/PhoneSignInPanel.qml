pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora

// The QR code a phone scans to sign this television in, with what to do.
RowLayout {
    id: panel

    property string payload
    property string status: "Waiting for mobile sign-in…"

    spacing: 18

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 116
        implicitHeight: 116
        radius: AppTheme.cardRadius
        color: VlmColors.surface

        VlmSpinner {
            anchors.centerIn: parent
            width: 96
            height: 96
            strokeWidth: 3
            visible: panel.payload === ""
        }
        QrCodeItem {
            objectName: "qrCode"
            anchors.centerIn: parent
            width: 96
            height: 96
            margin: 10
            text: panel.payload
            visible: panel.payload !== ""
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 8
        Text {
            text: "Sign in from your phone"
            font: AppTheme.titleMedium
            color: VlmColors.white
        }
        Text {
            Layout.fillWidth: true
            text: "Scan this QR code with your phone camera, then pick your server and sign in — your TV logs in automatically."
            font: AppTheme.bodySmall
            color: VlmColors.textSecondary
            wrapMode: Text.Wrap
        }
        Row {
            spacing: 8
            // Still: the wait has nothing to report until the phone answers,
            // and a spinner would redraw the whole window many times a second.
            VlmIcon {
                objectName: "qrWaiting"
                anchors.verticalCenter: parent.verticalCenter
                name: "phone"
                size: 16
                color: VlmColors.accent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "qrStatus"
                text: panel.status
                font: AppTheme.bodySmall
                color: VlmColors.textSecondary
            }
        }
    }
}

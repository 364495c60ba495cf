import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Asks for the parental PIN. `enterSubmits`: Enter in the field acts as OK
// (the prompt of the PIN gate); otherwise only OK checks the PIN.
Dialog {
    id: dialog

    property bool enterSubmits: true
    property string errorText
    signal finished(bool accepted)

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 360
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function submit() {
        if (PinGate.isRightPin(field.text)) {
            dialog.finished(true)
            dialog.close()
        } else {
            dialog.errorText = "Incorrect PIN"
        }
    }

    property bool done: false
    onOpened: {
        done = false
        field.text = ""
        errorText = ""
        field.forceActiveFocus()
    }
    onFinished: done = true
    onClosed: if (!done) finished(false)

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: VlmColors.surface
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

    header: Text {
        leftPadding: 24
        topPadding: 22
        text: dialog.title
        font.family: AppTheme.defaultFamily
        font.pixelSize: 24
        font.weight: Font.DemiBold
        color: VlmColors.white
    }

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: field
            objectName: "pinField"
            Layout.fillWidth: true
            horizontalAlignment: TextInput.AlignHCenter
            echoMode: TextInput.Password
            passwordCharacter: "•"
            placeholderText: "••••"
            placeholderTextColor: VlmColors.textMuted
            maximumLength: 4
            inputMethodHints: Qt.ImhDigitsOnly
            color: VlmColors.white
            font.family: AppTheme.defaultFamily
            font.pixelSize: 32
            font.letterSpacing: 8
            background: Rectangle {
                radius: AppTheme.fieldRadius
                color: VlmColors.field
                border.width: field.activeFocus ? 2 : 0
                border.color: VlmColors.accent
            }
            Keys.onReturnPressed: if (dialog.enterSubmits) dialog.submit()
            Keys.onEnterPressed: if (dialog.enterSubmits) dialog.submit()
            KeyNavigation.down: okButton
        }
        Text {
            objectName: "pinError"
            visible: dialog.errorText !== ""
            text: dialog.errorText
            font: AppTheme.bodySmall
            color: VlmColors.error
        }
    }

    footer: RowLayout {
        spacing: 12
        Item { Layout.fillWidth: true }
        VlmButton {
            objectName: "pinCancel"
            Layout.bottomMargin: 20
            outlined: true
            text: "Cancel"
            handler: () => { dialog.finished(false); dialog.close() }
            KeyNavigation.right: okButton
        }
        VlmButton {
            id: okButton
            objectName: "pinOk"
            Layout.bottomMargin: 20
            Layout.rightMargin: 24
            text: "OK"
            handler: () => dialog.submit()
        }
    }
}

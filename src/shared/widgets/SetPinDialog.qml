import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Sets a new parental PIN: four digits, typed twice.
VlmDialog {
    id: dialog

    property string errorText
    property bool done: false
    signal finished(bool accepted)

    width: 380
    title: "Set a new 4-digit PIN"

    onOpened: {
        done = false
        newPin.text = ""
        confirmPin.text = ""
        errorText = ""
        newPin.forceActiveFocus()
    }
    onFinished: done = true
    onClosed: if (!done) finished(false)

    function save() {
        errorText = PinGate.saveNewPin(newPin.text, confirmPin.text)
        if (errorText === "") {
            finished(true)
            close()
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        PinField {
            id: newPin
            objectName: "newPin"
            placeholderText: "New PIN"
            KeyNavigation.down: confirmPin
        }
        PinField {
            id: confirmPin
            objectName: "confirmPin"
            placeholderText: "Confirm PIN"
            KeyNavigation.up: newPin
            KeyNavigation.down: saveButton
        }
        Text {
            objectName: "setPinError"
            visible: dialog.errorText !== ""
            text: dialog.errorText
            font.family: AppTheme.defaultFamily
            font.pixelSize: 17
            color: VlmColors.error
        }
    }

    footer: RowLayout {
        spacing: 12
        Item { Layout.fillWidth: true }
        VlmButton {
            Layout.bottomMargin: 20
            outlined: true
            text: "Cancel"
            handler: () => { dialog.finished(false); dialog.close() }
            KeyNavigation.right: saveButton
        }
        VlmButton {
            id: saveButton
            objectName: "setPinSave"
            Layout.bottomMargin: 20
            Layout.rightMargin: 24
            text: "Save"
            handler: () => dialog.save()
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Sets a new parental PIN: four digits, typed twice.
VlmDialog {
    id: dialog

    property string errorText
    property bool done: false
    // Storing may take a moment: protected storage answers asynchronously.
    property bool saving: false
    signal finished(bool accepted)

    width: 380
    title: "Set a new 4-digit PIN"

    onOpened: {
        done = false
        saving = false
        newPin.text = ""
        confirmPin.text = ""
        errorText = ""
        newPin.forceActiveFocus()
    }
    onFinished: done = true
    onClosed: {
        saving = false
        if (!done)
            finished(false)
    }

    function save() {
        if (saving)
            return
        saving = true
        errorText = ""
        PinGate.submitNewPin(newPin.text, confirmPin.text)
    }

    Connections {
        target: PinGate
        function onNewPinAnswered(error) {
            if (!dialog.saving)
                return
            dialog.saving = false
            dialog.errorText = error
            if (error === "") {
                dialog.finished(true)
                dialog.close()
                return
            }
            // Typed again from the start: a remote has no key to delete.
            newPin.text = ""
            confirmPin.text = ""
            newPin.forceActiveFocus()
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        PinField {
            id: newPin
            objectName: "newPin"
            placeholderText: "New PIN"
            KeyNavigation.down: confirmPin
            Keys.onReturnPressed: event => { if (!event.isAutoRepeat) confirmPin.forceActiveFocus() }
            Keys.onEnterPressed: event => { if (!event.isAutoRepeat) confirmPin.forceActiveFocus() }
        }
        PinField {
            id: confirmPin
            objectName: "confirmPin"
            placeholderText: "Confirm PIN"
            KeyNavigation.up: newPin
            KeyNavigation.down: saveButton
            // OK where the PIN is typed the second time saves it.
            Keys.onReturnPressed: event => { if (!event.isAutoRepeat) dialog.save() }
            Keys.onEnterPressed: event => { if (!event.isAutoRepeat) dialog.save() }
        }
        Text {
            objectName: "setPinError"
            visible: dialog.errorText !== ""
            // Wrapped within the dialog: a long reason must not widen it.
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            wrapMode: Text.Wrap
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
            id: cancelButton
            Layout.bottomMargin: 20
            outlined: true
            text: "Cancel"
            handler: () => { dialog.finished(false); dialog.close() }
            KeyNavigation.right: saveButton
            KeyNavigation.up: confirmPin
        }
        VlmButton {
            id: saveButton
            objectName: "setPinSave"
            Layout.bottomMargin: 20
            Layout.rightMargin: 24
            text: "Save"
            loading: dialog.saving
            handler: () => dialog.save()
            KeyNavigation.left: cancelButton
            KeyNavigation.up: confirmPin
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Asks for the parental PIN. `enterSubmits`: Enter in the field acts as OK
// (the prompt of the PIN gate); otherwise only OK checks the PIN.
VlmDialog {
    id: dialog

    property bool enterSubmits: true
    property string errorText
    signal finished(bool accepted)

    width: 360

    function submit() {
        dialog.errorText = PinGate.checkPin(field.text)
        if (dialog.errorText === "") {
            dialog.finished(true)
            dialog.close()
            return
        }
        // A remote has no key to delete: a wrong PIN is cleared for the next try.
        field.text = ""
        field.forceActiveFocus()
    }

    // A dialog opened by a held OK (a long press on a row) must not take the
    // rest of that hold as its answer: its repeats come flagged (HeldKeys
    // makes X11's unflagged pairs into repeats), so only a fresh press counts.
    property bool done: false
    onOpened: {
        done = false
        field.text = ""
        errorText = ""
        field.forceActiveFocus()
    }
    onFinished: done = true
    onClosed: if (!done) finished(false)

    contentItem: ColumnLayout {
        spacing: 8
        PinField {
            id: field
            objectName: "pinField"
            placeholderText: "••••"
            Keys.onReturnPressed: event => { if (!event.isAutoRepeat && dialog.enterSubmits) dialog.submit() }
            Keys.onEnterPressed: event => { if (!event.isAutoRepeat && dialog.enterSubmits) dialog.submit() }
            KeyNavigation.down: okButton
        }
        Text {
            objectName: "pinError"
            visible: dialog.errorText !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            wrapMode: Text.Wrap
            text: dialog.errorText
            font: AppTheme.bodySmall
            color: VlmColors.error
        }
    }

    footer: RowLayout {
        spacing: 12
        Item { Layout.fillWidth: true }
        VlmButton {
            id: cancelButton
            objectName: "pinCancel"
            Layout.bottomMargin: 20
            outlined: true
            text: "Cancel"
            handler: () => { dialog.finished(false); dialog.close() }
            KeyNavigation.right: okButton
            KeyNavigation.up: field
        }
        VlmButton {
            id: okButton
            objectName: "pinOk"
            Layout.bottomMargin: 20
            Layout.rightMargin: 24
            text: "OK"
            handler: () => dialog.submit()
            KeyNavigation.left: cancelButton
            KeyNavigation.up: field
        }
    }
}

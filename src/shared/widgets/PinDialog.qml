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
        }
    }

    // A dialog opened by a held OK (a long press on a row) must not take the
    // rest of that hold as its answer: an OK press counts only when it is not
    // a repeat and comes at least the stray gap after the last OK event the
    // dialog saw (X11 sends some repeats as a release and a fresh press).
    property double lastOkAt: 0
    function freshOk(event) {
        const now = Date.now()
        const fresh = !event.isAutoRepeat && now - lastOkAt >= 100
        lastOkAt = now
        return fresh
    }

    property bool done: false
    onOpened: {
        lastOkAt = 0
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
            Keys.onReturnPressed: event => { if (dialog.freshOk(event) && dialog.enterSubmits) dialog.submit() }
            Keys.onEnterPressed: event => { if (dialog.freshOk(event) && dialog.enterSubmits) dialog.submit() }
            Keys.onReleased: event => { if (RemoteKeys.ok(event.key)) dialog.lastOkAt = Date.now() }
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

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Sets a new parental PIN: four digits, typed twice.
Dialog {
    id: dialog

    property string errorText
    property bool done: false
    signal finished(bool accepted)

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 380
    padding: 24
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

    component PinField: TextField {
        Layout.fillWidth: true
        horizontalAlignment: TextInput.AlignHCenter
        echoMode: TextInput.Password
        passwordCharacter: "•"
        placeholderTextColor: VlmColors.textMuted
        maximumLength: 4
        inputMethodHints: Qt.ImhDigitsOnly
        color: VlmColors.white
        font.family: AppTheme.defaultFamily
        font.pixelSize: 29
        font.letterSpacing: 6
        background: Rectangle {
            radius: AppTheme.fieldRadius
            color: VlmColors.field
            border.width: parent.activeFocus ? 2 : 0
            border.color: VlmColors.accent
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

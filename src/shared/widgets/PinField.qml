pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Four hidden digits, large and centred: the field of every PIN dialog.
TextField {
    id: field

    Layout.fillWidth: true
    horizontalAlignment: TextInput.AlignHCenter
    echoMode: TextInput.Password
    passwordCharacter: "•"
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
}

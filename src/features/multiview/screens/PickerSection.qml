pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A heading in the channel picker: the category of the channels under it.
Text {
    required property string section
    leftPadding: 20
    topPadding: 12
    bottomPadding: 6
    text: section
    color: VlmColors.textMuted
    font.pixelSize: 12
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 1
}

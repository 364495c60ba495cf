pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A section of a settings page: its title in capitals above a bordered card
// that holds the rows given as children.
Column {
    id: section

    property string title
    default property alias rows: card.data

    spacing: 10
    Text {
        text: section.title.toUpperCase()
        font.family: AppTheme.defaultFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 2
        color: VlmColors.accent
    }
    Rectangle {
        width: section.width
        height: card.height + 8
        radius: AppTheme.cardRadius
        color: VlmColors.surface
        border.width: 1
        border.color: VlmColors.field
        Column {
            id: card
            x: 4
            y: 4
            width: parent.width - 8
        }
    }
}

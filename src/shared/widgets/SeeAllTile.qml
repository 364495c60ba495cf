pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "See all →" after a row's last card: OK or a tap chooses it, Left goes
// back to the cards. Made by its row's list as the list's footer.
Item {
    id: footer

    readonly property alias tile: seeAllTile

    signal chosen()

    width: AppTheme.posterCardWidth + 16
    height: 225

    Rectangle {
        id: seeAllTile
        objectName: "seeAllTile"
        x: 16
        y: 14
        width: AppTheme.posterCardWidth
        height: 225
        radius: AppTheme.cardRadius
        color: activeFocus ? VlmColors.accentFocus : VlmColors.card
        border.width: activeFocus ? 2 : 0
        border.color: VlmColors.accent
        Text {
            anchors.centerIn: parent
            text: "See all →"
            font: AppTheme.bodyMedium
            color: seeAllTile.activeFocus ? VlmColors.white : VlmColors.accent
        }
        TapHandler { onTapped: footer.chosen() }
        Keys.onPressed: event => {
            if (RemoteKeys.ok(event.key)) {
                event.accepted = true
                if (!event.isAutoRepeat)
                    footer.chosen()
            } else if (event.key === Qt.Key_Left && footer.ListView.view) {
                // Back to the last card: the list's own focus would come
                // straight back here, the item it last gave the keys to.
                event.accepted = true
                const cards = footer.ListView.view
                if (cards.currentItem)
                    cards.currentItem.forceActiveFocus()
                cards.positionViewAtEnd()
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "Favorite" and "Add to collection" for the title of a detail page. The
// collection button opens the picker; closing it gives the keys back here.
FocusScope {
    id: view

    property alias itemId: actions.itemId
    property alias kind: actions.kind
    property alias name: actions.name
    property alias imageUrl: actions.imageUrl
    // The button Left leaves to from the favourite button (the page's Play).
    property Item leftNeighbour: null

    implicitWidth: buttons.implicitWidth
    implicitHeight: buttons.implicitHeight

    LibraryActions { id: actions }

    Row {
        id: buttons
        spacing: 12
        ActionButton {
            id: favoriteButton
            objectName: "favoriteButton"
            focus: true
            active: actions.favorite
            text: actions.favorite ? "Favorited" : "Favorite"
            iconName: actions.favorite ? "heart_filled" : "heart"
            handler: () => actions.toggleFavorite()
            KeyNavigation.left: view.leftNeighbour
            KeyNavigation.right: collectionButton
        }
        ActionButton {
            id: collectionButton
            objectName: "collectionButton"
            text: "Add to collection"
            iconName: "playlist_add"
            handler: () => picker.open()
            KeyNavigation.left: favoriteButton
        }
    }

    CollectionPicker {
        id: picker
        choices: actions.collections
        onClosed: collectionButton.forceActiveFocus()
    }
}

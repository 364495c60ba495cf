pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// "/library": "New collection", the recordings made and to come, the
// favourites, then every collection as a row of tiles. Up/Down move between rows, Left/Right along a row; OK
// opens a title, a long OK (or the menu key) offers "Remove"; Right past a
// collection's last title reaches its delete button. Left at a row's start
// and Back reach the sidebar.
ScreenPage {
    id: page

    required property LibraryScreen screen

    Component.onCompleted: page.forceActiveFocus()
    onActiveFocusChanged: if (activeFocus) rows.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    ListView {
        id: rows
        objectName: "libraryRows"
        anchors.fill: parent
        focus: true
        model: page.screen.sections
        spacing: 8
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 100
        preferredHighlightEnd: height - 40
        highlightMoveDuration: 200
        currentIndex: -1
        // From its own file: a list cannot make a header declared in a
        // bound file (Qt 6.4). The list owns the component, or the
        // JavaScript heap would collect it under the list.
        header: Qt.createComponent("LibraryHeader.qml", Component.PreferSynchronous, rows)
        bottomMargin: 40

        delegate: FocusScope {
            id: section
            required property int index
            required property string title
            required property bool collection
            required property string kind
            required property int count
            required property LibraryEntriesModel entries
            width: rows.width
            height: 56 + 210
            focus: ListView.isCurrentItem
            objectName: "librarySection" + index

            // The row's titles take the keys, or its delete button when it has none.
            onActiveFocusChanged: {
                if (!activeFocus || tiles.activeFocus || deleteButton.activeFocus)
                    return
                if (tiles.count > 0)
                    tiles.forceActiveFocus()
                else
                    deleteButton.forceActiveFocus()
            }

            Row {
                x: 40
                height: 56
                spacing: 10
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 4; height: 22; radius: 2; color: VlmColors.accent }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.title
                    font.family: AppTheme.displayFamily
                    font.pixelSize: 20
                    font.bold: true
                    color: VlmColors.white
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.count
                    font: AppTheme.bodyMedium
                    color: VlmColors.textMuted
                }
            }
            ActionButton {
                id: deleteButton
                objectName: "deleteCollection"
                visible: section.collection
                anchors { right: parent.right; rightMargin: 40; top: parent.top; topMargin: 8 }
                iconName: "delete"
                text: "Delete"
                handler: () => page.screen.deleteCollection(section.title)
                // Left with no titles is not taken: the sidebar gets it.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Left && tiles.count > 0) {
                        event.accepted = true
                        tiles.forceActiveFocus()
                    }
                }
            }
            Text {
                x: 40
                y: 56 + 40
                visible: tiles.count === 0
                text: "Empty: add titles with \u201cAdd to collection\u201d on a movie or series."
                font: AppTheme.bodyMedium
                color: VlmColors.textMuted
            }
            ListView {
                id: tiles
                objectName: "tiles" + section.index
                y: 56
                x: 28
                width: parent.width - 28
                height: 210
                orientation: ListView.Horizontal
                spacing: 16
                clip: false
                model: section.entries
                focus: true
                keyNavigationEnabled: true
                highlightRangeMode: ListView.ApplyRange
                preferredHighlightBegin: 12
                preferredHighlightEnd: width - 160
                highlightMoveDuration: 150
                delegate: LibraryTile {
                    focus: ListView.isCurrentItem
                    objectName: "tile" + index
                    // One to come has nothing to play: OK offers to cancel it.
                    onOpened: section.kind === "scheduled" ? page.offerRemove(section.index, index, this)
                                                           : page.screen.open(section.index, index)
                    onMenu: page.offerRemove(section.index, index, this)
                }
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Right && currentIndex === count - 1 && section.collection) {
                        event.accepted = true
                        deleteButton.forceActiveFocus()
                    }
                }
            }
        }

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Down || event.key === Qt.Key_Up)
                event.accepted = page.moveRow(event.key === Qt.Key_Down ? 1 : -1)
        }
    }

    // With no favourite and no collection.
    Text {
        objectName: "libraryEmpty"
        anchors.centerIn: parent
        visible: page.screen.empty
        horizontalAlignment: Text.AlignHCenter
        text: "No favorites or collections yet.\nTap the heart on a movie or series to get started."
        font: AppTheme.bodyLarge
        color: VlmColors.textSecondary
        lineHeight: 1.3
    }

    readonly property LibraryHeader libraryHeader: rows.headerItem as LibraryHeader
    readonly property Item newButton: libraryHeader ? libraryHeader.newButton : null
    Connections {
        target: page.libraryHeader
        function onNewCollection() { newDialog.open() }
        function onDown() { page.moveRow(1) }
    }

    function moveRow(step) {
        const next = rows.currentIndex + step
        if (next < 0) {
            rows.currentIndex = -1
            rows.positionViewAtBeginning()
            page.newButton.forceActiveFocus()
            return true
        }
        if (next >= rows.count)
            return step < 0
        rows.currentIndex = next
        rows.currentItem.forceActiveFocus()
        return true
    }

    // The hold menu of a tile: "Remove" from its row.
    function offerRemove(section, entry, tile) {
        removeMenu.section = section
        removeMenu.entry = entry
        removeMenu.tile = tile
        removeMenu.action = page.screen.menuAction(section, entry)
        removeMenu.note = page.screen.menuNote(section, entry)
        removeMenu.open()
    }

    Popup {
        id: removeMenu
        objectName: "removeMenu"
        property int section: -1
        property int entry: -1
        property Item tile: null
        property string action: "Remove"
        property string note: ""
        parent: Overlay.overlay
        modal: true
        focus: true
        anchors.centerIn: parent
        padding: 16
        background: Rectangle { radius: AppTheme.cardRadius; color: VlmColors.surface }
        Overlay.modal: Rectangle { color: VlmColors.scrim }
        onOpened: removeButton.forceActiveFocus()
        // The keys come back to the row, unless a message took them meanwhile
        // (a deletion's "Undo"): it gives them back itself when it goes.
        onClosed: {
            for (let item = page.Window.activeFocusItem; item; item = item.parent) {
                if (item === Overlay.overlay && !removeMenu.contentItem.activeFocus)
                    return
            }
            if (rows.currentItem)
                rows.currentItem.forceActiveFocus()
        }
        contentItem: Column {
            spacing: 8
            Text {
                objectName: "removeNote"
                width: 260
                visible: removeMenu.note !== ""
                text: removeMenu.note
                wrapMode: Text.Wrap
                font: AppTheme.bodySmall
                color: VlmColors.textSecondary
            }
            VlmButton {
                id: removeButton
                objectName: "removeButton"
                width: 260
                text: removeMenu.action
                icon.source: "qrc:/icons/delete.svg"
                handler: () => {
                    page.screen.remove(removeMenu.section, removeMenu.entry)
                    removeMenu.close()
                }
                KeyNavigation.down: cancelRemove
            }
            VlmButton {
                id: cancelRemove
                width: 260
                outlined: true
                text: "Cancel"
                handler: () => removeMenu.close()
                KeyNavigation.up: removeButton
            }
        }
    }

    VlmDialog {
        id: newDialog
        objectName: "newCollectionDialog"
        title: "New collection"
        onOpened: {
            nameField.text = ""
            nameField.input.forceActiveFocus()
        }
        onClosed: page.newButton.forceActiveFocus()
        contentItem: Column {
            spacing: 20
            VlmTextField {
                id: nameField
                objectName: "collectionName"
                width: 360
                label: "Collection name"
                onAccepted: page.createCollection()
                KeyNavigation.down: createButton
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                VlmButton {
                    id: cancelButton
                    outlined: true
                    text: "Cancel"
                    handler: () => newDialog.close()
                    KeyNavigation.right: createButton
                    KeyNavigation.up: nameField
                }
                VlmButton {
                    id: createButton
                    objectName: "createButton"
                    text: "Create"
                    handler: () => page.createCollection()
                    KeyNavigation.left: cancelButton
                    KeyNavigation.up: nameField
                }
            }
        }
    }

    function createCollection() {
        page.screen.newCollection(nameField.text)
        newDialog.close()
    }
}

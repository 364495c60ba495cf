pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// Rearranges the selected category's channels. Drag a row by its handle, or
// with the keys: OK picks the focused row up, Up/Down carry it, OK puts it
// down. "Save" keeps the order; Back closes without changing anything.
VlmDialog {
    id: dialog

    property LiveTvScreen screen
    readonly property var model: screen ? screen.reorder : null
    readonly property int rowHeight: 48
    property bool saved: false
    property bool carrying: false

    onModelChanged: {
        if (model && !opened) {
            saved = false
            carrying = false
            list.currentIndex = 0
            open()
        } else if (!model && opened) {
            close()
        }
    }
    onOpened: list.forceActiveFocus()
    onClosed: if (!saved) screen.finishReorder(false)

    function save() {
        saved = true
        screen.finishReorder(true)
    }

    width: Math.min(480, parent ? parent.width - 32 : 480)
    height: Math.min(600, parent ? parent.height - 32 : 600)
    padding: 0

    header: Item {
        implicitHeight: 64
        Text {
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            text: "Reorder channels"
            font: AppTheme.titleLarge
            color: VlmColors.white
        }
        VlmButton {
            id: saveButton
            objectName: "reorderSave"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: "Save"
            handler: dialog.save
            KeyNavigation.down: list
        }
    }

    contentItem: ListView {
        id: list
        objectName: "reorderList"
        clip: true
        model: dialog.model
        currentIndex: 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        move: Transition { NumberAnimation { property: "y"; duration: 120 } }
        moveDisplaced: Transition { NumberAnimation { property: "y"; duration: 120 } }

        Keys.onPressed: event => {
            const i = currentIndex
            if (event.key === Qt.Key_Up) {
                if (dialog.carrying && i > 0) {
                    dialog.model.drag(i, i - 1)
                    currentIndex = i - 1
                } else if (!dialog.carrying && i === 0) {
                    saveButton.forceActiveFocus()
                } else if (!dialog.carrying) {
                    currentIndex = i - 1
                }
            } else if (event.key === Qt.Key_Down) {
                if (dialog.carrying && i < count - 1) {
                    dialog.model.drag(i, i + 2)
                    currentIndex = i + 1
                } else if (!dialog.carrying) {
                    currentIndex = Math.min(i + 1, count - 1)
                }
            } else if (RemoteKeys.ok(event.key)) {
                dialog.carrying = !dialog.carrying
            } else if (RemoteKeys.back(event.key)) {
                dialog.close()
            } else {
                return
            }
            event.accepted = true
        }

        delegate: Item {
            id: row
            required property int index
            required property string channelId
            required property string name
            required property int position
            readonly property bool focused: ListView.isCurrentItem && list.activeFocus
            property real draggedBy: 0
            width: ListView.view.width
            height: dialog.rowHeight
            z: handleDrag.active ? 2 : 0

            Rectangle {
                id: face
                width: parent.width
                height: parent.height
                y: handleDrag.active ? row.draggedBy : 0
                color: handleDrag.active || (row.focused && dialog.carrying) ? VlmColors.card
                       : row.focused ? VlmColors.accentTint
                       : "transparent"
                border.width: row.focused && dialog.carrying ? 1 : 0
                border.color: VlmColors.accent

                Text {
                    id: number
                    anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                    width: 28
                    text: row.position
                    font: AppTheme.bodyMedium
                    color: VlmColors.textSecondary
                }
                Text {
                    anchors { left: number.right; leftMargin: 8; right: handle.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: row.name
                    elide: Text.ElideRight
                    font: AppTheme.bodyLarge
                    color: VlmColors.white
                }
                Item {
                    id: handle
                    objectName: "reorderHandle" + row.index
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    width: 40
                    height: parent.height
                    VlmIcon { anchors.centerIn: parent; name: "drag_handle"; size: 22; color: VlmColors.textSecondary }
                    HoverHandler { cursorShape: Qt.OpenHandCursor }
                    DragHandler {
                        id: handleDrag
                        target: null
                        yAxis.enabled: true
                        xAxis.enabled: false
                        onTranslationChanged: if (active) row.draggedBy = translation.y
                        onActiveChanged: {
                            if (active) {
                                row.draggedBy = 0
                                return
                            }
                            // Where the row's middle was let go, counted in
                            // the list as it was before the drag.
                            const middle = row.index * dialog.rowHeight + dialog.rowHeight / 2 + row.draggedBy
                            dialog.model.drag(row.index, Math.round(middle / dialog.rowHeight))
                        }
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A provider category as a row: a header with a spinner while it loads, the
// "Locked" bar while parental-locked, nothing when it is empty, else the
// poster row. OK on the bar unlocks; a held OK (or a long press) locks or
// unlocks the category with the PIN.
FocusScope {
    id: view

    property alias catId: row.catId
    property alias title: row.title
    property alias type: row.type
    readonly property LazyCategoryRow state: row
    // Whether the keys may stop here: an empty row takes no space.
    readonly property bool takesFocus: !row.empty

    implicitHeight: row.empty ? 0 : row.locked ? 64 : row.loading ? 40 : content.implicitHeight
    visible: !row.empty

    LazyCategoryRow {
        id: row
    }
    // The part that shows takes the keys when the row has them.
    Connections {
        target: row
        function onStateChanged() {
            if (!view.activeFocus)
                return
            if (row.locked)
                lockedBar.forceActiveFocus()
            else if (content.visible)
                content.forceActiveFocus()
        }
    }

    RowHeader {
        visible: row.loading
        width: parent.width
        title: row.title
        busy: true
    }

    Rectangle {
        id: lockedBar
        objectName: "lockedBar"
        visible: row.locked
        focus: row.locked
        x: 24
        y: 8
        width: parent.width - 48
        height: 48
        radius: AppTheme.cardRadius
        color: activeFocus ? VlmColors.accentFocus : VlmColors.card
        border.width: activeFocus ? 2 : 0
        border.color: VlmColors.accent
        Row {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 10
            VlmIcon { size: 18; name: "lock"; color: VlmColors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.title + " · Locked"
                font: AppTheme.bodyMedium
                color: VlmColors.white
            }
        }
        Text {
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: "Tap to unlock"
            font: AppTheme.bodySmall
            color: VlmColors.accent
        }
        TapHandler {
            onTapped: row.requestUnlock()
            onLongPressed: row.requestToggleLock()
        }
        Keys.onPressed: event => { if (RemoteKeys.ok(event.key)) ok.press(event) }
        Keys.onReleased: event => { if (RemoteKeys.ok(event.key)) ok.release(event) }
        KeyHold {
            id: ok
            onShortPress: row.requestUnlock()
            onLongPress: row.requestToggleLock()
        }
    }

    ContentRow {
        id: content
        visible: !row.locked && !row.loading && !row.empty
        focus: visible
        width: parent.width
        title: row.title
        items: row.items
        onActivated: index => row.openItem(index)
        onLongPressed: row.requestToggleLock()
        onSeeAll: row.seeAll()
    }
}

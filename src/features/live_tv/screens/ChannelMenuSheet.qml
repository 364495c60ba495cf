pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// The channel menu: a sheet rising from the bottom with the favourite, lock,
// reorder, multiview and record entries of one channel. Up/Down choose, OK runs, Back closes.
Popup {
    id: sheet

    property LiveTvScreen screen
    readonly property var menu: screen ? screen.channelMenu : ({})
    readonly property var entries: [
        { key: "favorite",
          icon: menu.favorite ? "heart_filled" : "heart",
          text: menu.favorite ? "Remove from Favorites" : "Add to Favorites", subtitle: "" },
        { key: "lock",
          icon: menu.locked ? "lock_open" : "lock",
          text: menu.locked ? "Unlock channel" : "Parental lock channel", subtitle: "" },
        { key: "reorder", icon: "reorder",
          text: "Reorder channels", subtitle: "Drag to arrange this category" },
        { key: "multiview", icon: "live_tv",
          text: "Multiview", subtitle: "Watch up to 9 channels at once" },
        { key: "record", icon: "record",
          text: menu.recording ? "Stop recording" : "Record",
          subtitle: menu.recording ? "Keep what was recorded in the Library" : "Record this channel now (R)" }
    ]
    property int current: 0

    onMenuChanged: {
        if (menu.channelId !== undefined && !opened) {
            current = 0
            open()
        } else if (menu.channelId === undefined && visible) {
            // Also while it is still rising: `opened` comes after the transition.
            close()
        }
    }
    onClosed: screen.dismissChannelMenu()

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    parent: Overlay.overlay
    width: Math.min(parent ? parent.width : 640, 640)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 12
    bottomPadding: 16

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent.height; to: sheet.parent.height - sheet.height; duration: 180; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        color: VlmColors.surface
        radius: 16
        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 16
            color: parent.color
        }
    }
    Overlay.modal: Rectangle { color: VlmColors.scrim }

    contentItem: Column {
        objectName: "channelMenu"
        focus: true
        spacing: 0

        // The OK that opened the menu by being held is the guide's until it is
        // let go: its repeats and stray presses must not choose an entry, and
        // only its real release (not the halves of X11's repeats) ends it.
        // A repeat never chooses: a choice takes a fresh press.
        Keys.onReleased: event => {
            if (RemoteKeys.ok(event.key) && sheet.screen.okHeld) {
                if (!event.isAutoRepeat)
                    sheet.screen.keyUp(event.key)
                event.accepted = true
            }
        }
        Keys.onPressed: event => {
            if (RemoteKeys.ok(event.key) && sheet.screen.okHeld) {
                sheet.screen.keyDown(event.key, event.isAutoRepeat)
                event.accepted = true
                return
            }
            if (RemoteKeys.ok(event.key) && event.isAutoRepeat) {
                event.accepted = true
                return
            }
            if (event.key === Qt.Key_Down) {
                sheet.current = Math.min(sheet.current + 1, sheet.entries.length - 1)
            } else if (event.key === Qt.Key_Up) {
                sheet.current = Math.max(sheet.current - 1, 0)
            } else if (RemoteKeys.ok(event.key)) {
                sheet.screen.chooseMenuEntry(sheet.entries[sheet.current].key)
            } else if (RemoteKeys.back(event.key)) {
                sheet.close()
            } else {
                return
            }
            event.accepted = true
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: VlmColors.field
        }
        Row {
            leftPadding: 24
            topPadding: 14
            bottomPadding: 10
            spacing: 12
            VlmIcon { name: "tv"; size: 22; color: VlmColors.accent; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "channelMenuTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: sheet.width - 100
                text: sheet.menu.name ?? ""
                elide: Text.ElideRight
                font: AppTheme.titleLarge
                color: VlmColors.white
            }
        }
        Rectangle { width: sheet.width; height: AppTheme.dividerThickness; color: VlmColors.field }

        Repeater {
            model: sheet.entries
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                readonly property bool focused: sheet.current === index
                objectName: "channelMenuEntry_" + modelData.key
                property alias label: entryText.text
                width: sheet.width
                height: modelData.subtitle !== "" ? 64 : 52
                color: focused ? VlmColors.accentTint : "transparent"

                VlmIcon {
                    id: entryIcon
                    anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
                    name: entry.modelData.icon
                    size: 22
                    color: (entry.modelData.key === "favorite" && sheet.menu.favorite)
                           || entry.modelData.key === "record" ? VlmColors.error : VlmColors.white
                }
                Column {
                    anchors { left: entryIcon.right; leftMargin: 18; right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
                    Text {
                        id: entryText
                        width: parent.width
                        text: entry.modelData.text
                        elide: Text.ElideRight
                        font: AppTheme.bodyLarge
                        color: VlmColors.white
                    }
                    Text {
                        width: parent.width
                        visible: text !== ""
                        text: entry.modelData.subtitle
                        elide: Text.ElideRight
                        font: AppTheme.bodySmall
                        color: VlmColors.textSecondary
                    }
                }
                // Takes the click whole: the entry closes the sheet, and a tap
                // handler would let the release reach the guide row beneath.
                MouseArea {
                    anchors.fill: parent
                    onClicked: sheet.screen.chooseMenuEntry(entry.modelData.key)
                }
                HoverHandler { onHoveredChanged: if (hovered) sheet.current = entry.index }
            }
        }
    }
}

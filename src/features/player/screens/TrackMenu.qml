pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// A menu of choices, each a check mark and a label; the one in use
// (`current`) in accent. `entries`: [{ label, value }]; `checks` false
// leaves the check-mark column out, and the one in use is then bold. The
// entries are made again only when the list changes: a choice only moves
// the mark (remaking the entries of a closing menu confuses its list).
Menu {
    id: menu

    property var entries: []
    property var current
    property bool checks: true
    signal chosen(var value)

    topPadding: 6
    bottomPadding: 6
    implicitWidth: 240
    // Never flush against the window's edge.
    margins: 16

    // Opened by the remote under `button`: the keys go into the list, on
    // the entry in use.
    function openByKeys(button) {
        menu.popup(button, 0, button.height)
        // The focused entry is the menu's current one.
        const item = menu.itemAt(Math.max(0, menu.entries.findIndex(entry => entry.value === menu.current)))
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason)
    }

    background: Rectangle {
        implicitWidth: 240
        color: VlmColors.surface
        radius: AppTheme.cardRadius
        border.width: 1
        border.color: VlmColors.field
    }

    Instantiator {
        model: menu.entries
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
        delegate: MenuItem {
            id: item
            required property var modelData
            readonly property bool inUse: modelData.value === menu?.current
            height: 48
            // Closed before the choice is passed on: the choice can rebuild
            // the entries, and this item with them.
            onTriggered: {
                const owner = menu
                const value = modelData.value
                owner.close()
                owner.chosen(value)
            }
            background: Rectangle {
                color: item.highlighted ? VlmColors.field : "transparent"
            }
            contentItem: Row {
                spacing: 12
                leftPadding: 4
                VlmIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: menu?.checks ?? false
                    size: 20
                    name: item.inUse ? "check" : ""
                    color: VlmColors.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.label
                    font: item.inUse && !(menu?.checks ?? true) ? AppTheme.titleMedium : AppTheme.bodyLarge
                    color: item.inUse ? VlmColors.accent : VlmColors.white
                }
            }
        }
    }
}

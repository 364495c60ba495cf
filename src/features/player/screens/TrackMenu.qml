pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// A menu of choices, each a check mark and a label; the chosen one in accent.
// `entries`: [{ label, value, selected, bold }]; `checks` false leaves the
// check-mark column out.
Menu {
    id: menu

    property var entries: []
    property bool checks: true
    signal chosen(var value)

    topPadding: 6
    bottomPadding: 6
    implicitWidth: 240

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
                    name: item.modelData.selected ? "check" : ""
                    color: VlmColors.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.label
                    font: item.modelData.bold === true ? AppTheme.titleMedium : AppTheme.bodyLarge
                    color: item.modelData.selected ? VlmColors.accent : VlmColors.white
                }
            }
        }
    }
}

import QtQuick
import Velmora

// The six destinations along the bottom of narrow windows.
Rectangle {
    id: bar

    property var items: []
    property int selectedIndex: 0
    signal navigate(int index)

    implicitHeight: 64
    color: VlmColors.surface

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: VlmColors.field
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: bar.items
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.selectedIndex
                objectName: "bottomItem" + index
                width: bar.width / Math.max(1, bar.items.length)
                height: bar.height

                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    VlmIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: entry.modelData.icon
                        size: 22
                        color: entry.selected ? VlmColors.accent : VlmColors.textSecondary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: entry.modelData.caption
                        font: AppTheme.bodySmall
                        color: entry.selected ? VlmColors.accent : VlmColors.textSecondary
                    }
                }
                TapHandler {
                    onTapped: bar.navigate(entry.index)
                }
            }
        }
    }
}

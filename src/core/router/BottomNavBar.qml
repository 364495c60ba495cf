pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The six destinations along the bottom of narrow windows. With the
// remote: Left and Right move, OK opens, Up or Back go back to the page.
Rectangle {
    id: bar

    property var items: []
    property int selectedIndex: 0
    signal navigate(int index)
    signal leave()

    function enter() {
        const entry = entries.children[Math.max(0, bar.selectedIndex)] as Item
        if (entry)
            entry.forceActiveFocus()
    }

    implicitHeight: 64
    color: VlmColors.surface

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: VlmColors.field
    }

    Row {
        id: entries
        anchors.fill: parent
        Repeater {
            model: bar.items
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.selectedIndex
                readonly property bool lit: selected || activeFocus
                objectName: "bottomItem" + index
                activeFocusOnTab: true
                Keys.onLeftPressed: {
                    const before = entries.children[entry.index - 1] as Item
                    if (entry.index > 0 && before)
                        before.forceActiveFocus()
                }
                Keys.onRightPressed: {
                    const after = entries.children[entry.index + 1] as Item
                    if (entry.index + 1 < bar.items.length && after)
                        after.forceActiveFocus()
                }
                Keys.onUpPressed: bar.leave()
                Keys.onPressed: event => {
                    if (RemoteKeys.ok(event.key)) {
                        if (!event.isAutoRepeat)
                            bar.navigate(entry.index)
                        event.accepted = true
                    } else if (RemoteKeys.back(event.key)) {
                        if (!event.isAutoRepeat)
                            bar.leave()
                        event.accepted = true
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 4
                    radius: AppTheme.fieldRadius
                    color: entry.activeFocus ? VlmColors.accentTint : "transparent"
                    border.width: entry.activeFocus ? 1 : 0
                    border.color: VlmColors.accentBorder
                }
                width: bar.width / Math.max(1, bar.items.length)
                height: bar.height

                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    VlmIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: entry.modelData.icon
                        size: 22
                        color: entry.lit ? VlmColors.accent : VlmColors.textSecondary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: entry.modelData.caption
                        font: AppTheme.bodySmall
                        color: entry.lit ? VlmColors.accent : VlmColors.textSecondary
                    }
                }
                TapHandler {
                    onTapped: bar.navigate(entry.index)
                }
            }
        }
    }
}

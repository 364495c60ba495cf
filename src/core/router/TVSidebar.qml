pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The navigation rail: 72 pixels wide, 200 while the pointer is over it,
// drawn over the page then.
Rectangle {
    id: bar

    property var items: []
    property int selectedIndex: 0
    property bool expanded: false
    signal navigate(int index)
    // Right or Back: the remote hands the focus back to the page.
    signal leave()

    // Takes the focus on the selected destination (from the page's Left or Back).
    function enter() {
        const entry = entries.children[Math.max(0, bar.selectedIndex)] as Item
        if (entry)
            entry.forceActiveFocus()
    }

    // 0 collapsed, 1 expanded: moves at a steady pace and turns back from
    // wherever it is; the width follows it along an ease-out-cubic curve.
    property real progress: expanded ? 1 : 0
    Behavior on progress {
        SmoothedAnimation { velocity: 5; maximumEasingTime: 0; reversingMode: SmoothedAnimation.Immediate }
    }

    width: AppTheme.sidebarRailWidth + 128 * (1 - Math.pow(1 - progress, 3))
    color: VlmColors.background

    HoverHandler {
        onHoveredChanged: bar.expanded = hovered
    }

    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: VlmColors.field
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 24 }
        spacing: 16

        Item {
            width: parent.width
            height: bar.expanded ? 70 : 48
            Image {
                id: logo
                objectName: "sidebarLogo"
                anchors.centerIn: parent
                height: parent.height
                width: parent.width - 16
                fillMode: Image.PreserveAspectFit
                source: "qrc:/assets/images/logo.png"
                sourceSize.height: 140
                smooth: true
                mipmap: true
                visible: status !== Image.Error
            }
            Text {
                anchors.centerIn: parent
                visible: logo.status === Image.Error && bar.expanded
                text: "VELMORA"
                font.family: AppTheme.displayFamily
                font.pixelSize: 18 * 4 / 3
                font.bold: true
                font.letterSpacing: 2
                color: VlmColors.accent
            }
            LogoTile {
                anchors.centerIn: parent
                size: 40
                visible: logo.status === Image.Error && !bar.expanded
            }
        }

        Column {
            id: entries
            width: parent.width
            spacing: 6

            Repeater {
                model: bar.items
                delegate: SidebarItem {
                    required property var modelData
                    required property int index
                    objectName: "sidebarItem" + index
                    x: 12
                    width: entries.width - 24
                    icon: modelData.icon
                    caption: modelData.caption
                    selected: index === bar.selectedIndex
                    expanded: bar.expanded
                    onTapped: bar.navigate(index)
                    Keys.onUpPressed: event => {
                        const above = entries.children[index - 1] as Item
                        if (index > 0 && above)
                            above.forceActiveFocus()
                    }
                    Keys.onDownPressed: event => {
                        const below = entries.children[index + 1] as Item
                        if (index + 1 < bar.items.length && below)
                            below.forceActiveFocus()
                    }
                    Keys.onRightPressed: bar.leave()
                    onBack: bar.leave()
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The categories, the two pseudo-categories first. Locked ones show a lock.
Rectangle {
    id: sidebar

    property LiveTvScreen screen: null

    color: VlmColors.background

    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: VlmColors.field
    }

    ListView {
        id: list
        objectName: "categoryList"
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        spacing: 4
        model: sidebar.screen ? sidebar.screen.categories : null
        currentIndex: sidebar.screen ? sidebar.screen.selectedCategory : 0
        highlightMoveDuration: 150
        delegate: Rectangle {
            id: entry
            required property int index
            required property string name
            required property bool locked
            required property bool selected
            width: ListView.view.width - 9
            height: 44
            radius: AppTheme.fieldRadius
            color: selected ? VlmColors.accentTint
                            : "transparent"
            border.width: selected ? 1 : 0
            border.color: VlmColors.accent

            Text {
                anchors { left: parent.left; right: lock.left; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 6 }
                text: entry.name
                font.family: AppTheme.defaultFamily
                font.pixelSize: 15
                font.bold: entry.selected
                color: entry.selected ? VlmColors.white : VlmColors.textSecondary
                elide: Text.ElideRight
            }
            VlmIcon {
                id: lock
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                size: 16
                name: entry.locked ? "lock" : ""
                color: VlmColors.textSecondary
                visible: entry.locked
            }
            TapHandler {
                onTapped: sidebar.screen.selectCategoryAt(entry.index)
                onDoubleTapped: sidebar.screen.closeSidebar()
                onLongPressed: sidebar.screen.toggleCategoryLockAt(entry.index)
            }
        }
    }
}

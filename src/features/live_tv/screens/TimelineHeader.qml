pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// The date, then a time every half hour across the window. Gone back to an
// earlier day for catch-up, the date is that day's, in the accent colour.
Rectangle {
    id: ruler

    property LiveTvScreen screen: null
    property real guideWidth: width
    property real guideX: 0
    readonly property real areaWidth: guideWidth - AppTheme.guideChannelColumn

    color: VlmColors.surface

    // The pointer's ways back to the categories and through time (the keys
    // have Left and Back, and Left/Right along a row).
    RulerButton {
        id: categoriesButton
        objectName: "openCategories"
        x: ruler.guideX + 6
        visible: !(ruler.screen?.sidebarOpen ?? true)
        iconName: "playlist"
        tooltip: "Categories"
        onTapped: ruler.screen.openCategories()
    }
    Row {
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        z: 1 // over the half-hour labels
        spacing: 4
        RulerButton {
            objectName: "earlier"
            text: "‹"
            tooltip: "Earlier"
            onTapped: ruler.screen.shiftWindow(-1)
        }
        RulerButton {
            objectName: "later"
            text: "›"
            tooltip: "Later"
            onTapped: ruler.screen.shiftWindow(1)
        }
    }

    Text {
        objectName: "dateLabel"
        x: ruler.guideX + 12 + (categoriesButton.visible ? categoriesButton.width + 6 : 0)
        anchors.verticalCenter: parent.verticalCenter
        width: AppTheme.guideChannelColumn - 24 - (categoriesButton.visible ? categoriesButton.width + 6 : 0)
        readonly property string pastDay: ruler.screen ? ruler.screen.windowDayLabel : ""
        text: pastDay !== "" ? pastDay : ruler.screen ? ruler.screen.nowLabel : ""
        font: AppTheme.labelLarge
        color: pastDay !== "" ? VlmColors.accent : VlmColors.white
        elide: Text.ElideRight
    }
    Repeater {
        model: ruler.screen ? ruler.screen.rulerLabels : []
        delegate: Item {
            required property string modelData
            required property int index
            x: ruler.guideX + AppTheme.guideChannelColumn + ruler.areaWidth / AppTheme.guideWindowMinutes * index * 30
            height: ruler.height
            Rectangle { width: 1; height: parent.height; color: VlmColors.field }
            Text {
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData
                font: AppTheme.bodySmall
                color: VlmColors.textSecondary
            }
        }
    }

    // A small button of the ruler: an icon or a sign, and what it does as its tooltip.
    component RulerButton: AbstractButton {
        id: button
        property string iconName
        property string tooltip
        signal tapped()
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        implicitWidth: 28
        implicitHeight: 28
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        onClicked: button.tapped()
        ToolTip.visible: hovered
        ToolTip.text: tooltip
        ToolTip.delay: 600
        background: Rectangle {
            radius: 6
            color: button.pressed ? VlmColors.field : button.hovered ? VlmColors.card : "transparent"
        }
        contentItem: Item {
            VlmIcon {
                anchors.centerIn: parent
                visible: button.iconName !== ""
                name: button.iconName
                size: 18
                color: VlmColors.white
            }
            Text {
                anchors.centerIn: parent
                visible: button.iconName === ""
                text: button.text
                font.pixelSize: 20
                color: VlmColors.white
            }
        }
    }
}

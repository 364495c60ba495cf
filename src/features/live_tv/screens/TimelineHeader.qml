pragma ComponentBehavior: Bound
import QtQuick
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

    Text {
        objectName: "dateLabel"
        x: ruler.guideX + 12
        anchors.verticalCenter: parent.verticalCenter
        width: 280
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
}

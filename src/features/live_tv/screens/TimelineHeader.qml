import QtQuick
import Velmora

// The date, then five times across the 120-minute window.
Rectangle {
    id: ruler

    property LiveTvScreen screen: null
    property real guideWidth: width
    property real guideX: 0
    readonly property var labels: screen ? (screen.revision >= 0 ? screen.rulerLabels() : null) : []
    readonly property real areaWidth: guideWidth - 300

    color: VlmColors.surface

    Text {
        objectName: "dateLabel"
        x: ruler.guideX + 12
        anchors.verticalCenter: parent.verticalCenter
        width: 280
        text: ruler.screen ? (ruler.screen.revision >= 0 ? ruler.screen.nowLabel() : "") : ""
        font: AppTheme.labelLarge
        color: VlmColors.white
        elide: Text.ElideRight
    }
    Repeater {
        model: ruler.labels
        delegate: Item {
            required property string modelData
            required property int index
            x: ruler.guideX + 300 + ruler.areaWidth / 120 * index * 30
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

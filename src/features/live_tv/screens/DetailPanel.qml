pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora

// The focused channel and programme, with the preview on the left.
Item {
    id: panel

    property LiveTvScreen screen: null
    property Item video: null
    readonly property alias videoArea: videoBox
    readonly property var detail: screen ? screen.detail : ({})

    Rectangle {
        id: videoBox
        objectName: "previewBox"
        x: 16
        y: 16
        width: AppTheme.guideChannelColumn
        height: 178
        radius: 8
        color: "black"
        clip: true

        VlmIcon {
            anchors.centerIn: parent
            visible: !panel.detail.hasChannel
            name: "live_tv"
            size: 56
            color: VlmColors.textMuted
        }
        // Over the picture (which keeps the last frame of the channel before).
        Rectangle {
            objectName: "lockedPreview"
            anchors.fill: parent
            z: 1
            color: "black"
            visible: panel.detail.locked ?? false
            Column {
                anchors.centerIn: parent
                spacing: 8
                VlmIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "lock"
                    size: 36
                    color: VlmColors.textSecondary
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Locked — press OK to enter the PIN"
                    font: AppTheme.bodySmall
                    color: VlmColors.textSecondary
                }
            }
        }
        TapHandler {
            onTapped: panel.screen.enterFullscreenFocused()
        }
    }

    ColumnLayout {
        anchors { left: videoBox.right; right: parent.right; top: videoBox.top; leftMargin: 24; rightMargin: 24 }
        spacing: 8

        Text {
            objectName: "detailChannel"
            Layout.fillWidth: true
            visible: text !== ""
            text: panel.detail.channelLine ?? ""
            font: AppTheme.bodySmall
            color: VlmColors.textSecondary
            elide: Text.ElideRight
        }

        RowLayout {
            spacing: 10
            Text {
                objectName: "detailTitle"
                Layout.fillWidth: true
                text: panel.detail.title ?? ""
                font: AppTheme.headlineMedium
                color: VlmColors.white
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "detailStar"
                visible: panel.detail.hasChannel ?? false
                text: panel.detail.favorite ? "★" : "☆"
                font.pixelSize: 22
                color: panel.detail.favorite ? VlmColors.accent : VlmColors.textSecondary
            }
        }
        RowLayout {
            visible: panel.detail.hasProgramme ?? false
            spacing: 12
            Text {
                text: panel.detail.times ?? ""
                font: AppTheme.bodyMedium
                color: VlmColors.textSecondary
            }
            Rectangle {
                implicitWidth: 90
                implicitHeight: 4
                radius: 2
                color: VlmColors.field
                Rectangle {
                    width: parent.width * (panel.detail.progress ?? 0)
                    height: parent.height
                    radius: 2
                    color: VlmColors.accent
                }
            }
            Text {
                text: panel.detail.timing ?? ""
                font: AppTheme.bodyMedium
                color: VlmColors.textSecondary
            }
            Item { Layout.fillWidth: true }
            Text {
                text: panel.detail.category ?? ""
                font: AppTheme.labelLarge
                color: VlmColors.accent
            }
        }
        Text {
            objectName: "detailDescription"
            Layout.fillWidth: true
            text: panel.detail.description ?? ""
            font: AppTheme.bodyMedium
            color: VlmColors.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }
}

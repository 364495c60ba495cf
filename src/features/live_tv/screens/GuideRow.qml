import QtQuick
import Velmora

// A channel and its programmes in the window.
Item {
    id: row

    property LiveTvScreen screen: null
    property int rowIndex: 0
    property real pixelsPerMinute: 1
    readonly property var info: screen ? (screen.revision >= 0 ? screen.row(rowIndex) : null) : ({})
    readonly property var blocks: screen ? (screen.revision >= 0 ? screen.rowBlocks(rowIndex, pixelsPerMinute) : null) : []

    height: 56
    Component.onCompleted: screen?.rowShown(rowIndex)

    Rectangle {
        anchors.fill: parent
        color: VlmColors.accent
        opacity: row.info.focused ? 0.08 : 0
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: VlmColors.card
    }

    Item {
        id: cell
        width: 300
        height: parent.height

        Text {
            id: number
            x: 12
            width: 34
            anchors.verticalCenter: parent.verticalCenter
            text: row.info.number ?? ""
            font: AppTheme.labelLarge
            color: row.info.focused ? VlmColors.accent : VlmColors.textSecondary
        }
        Rectangle {
            id: logoBox
            anchors { left: number.right; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            radius: 6
            color: VlmColors.card
            Image {
                id: logo
                anchors.fill: parent
                anchors.margins: 2
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 96
                source: row.info.logo ? "image://net/" + encodeURIComponent(row.info.logo) : ""
                asynchronous: true
            }
            VlmIcon {
                anchors.centerIn: parent
                size: 22
                name: "live_tv"
                color: VlmColors.textMuted
                visible: logo.status !== Image.Ready
            }
        }
        Text {
            anchors { left: logoBox.right; leftMargin: 10; right: icons.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
            text: row.info.name ?? ""
            font: AppTheme.titleSmall
            color: row.info.focused ? VlmColors.accent : VlmColors.white
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: icons
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 4
            VlmIcon { size: 14; name: "heart"; color: VlmColors.error; visible: row.info.favorite ?? false }
            VlmIcon { size: 14; name: "lock"; color: VlmColors.textSecondary; visible: row.info.locked ?? false }
            VlmIcon { size: 14; name: "refresh"; color: VlmColors.textSecondary; visible: row.info.archive ?? false }
        }
        TapHandler {
            onTapped: row.screen.tapRow(row.rowIndex)
            onDoubleTapped: row.screen.doubleTapRow(row.rowIndex)
            onLongPressed: row.screen.openChannelMenuAt(row.rowIndex)
        }
    }

    Item {
        id: programmes
        x: 300
        width: parent.width - 300
        height: parent.height
        clip: true

        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            visible: (row.info.loading ?? false) || (row.info.empty ?? false)
            text: row.info.loading ? "Loading guide…" : "No information"
            font: AppTheme.bodySmall
            color: VlmColors.textMuted
        }
        Repeater {
            model: row.blocks
            delegate: Rectangle {
                id: block
                required property var modelData
                x: modelData.x
                y: 3
                width: modelData.width
                height: programmes.height - 6
                radius: 4
                color: modelData.focused ? Qt.rgba(VlmColors.accent.r, VlmColors.accent.g, VlmColors.accent.b, 64 / 255)
                                         : VlmColors.card
                border.width: modelData.focused ? 1.5 : 0
                border.color: VlmColors.accent
                clip: true
                Row {
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 8; rightMargin: 6 }
                    spacing: 4
                    VlmIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 14
                        name: "refresh"
                        color: VlmColors.textSecondary
                        visible: block.modelData.catchup
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - (block.modelData.catchup ? 18 : 0)
                        text: block.modelData.title
                        font.family: AppTheme.defaultFamily
                        font.pixelSize: 14
                        font.bold: block.modelData.focused
                        color: block.modelData.focused ? VlmColors.white
                             : block.modelData.past ? VlmColors.textMuted : VlmColors.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                TapHandler {
                    onTapped: row.screen.tapProgramme(row.rowIndex, block.modelData.index)
                }
            }
        }
    }
}

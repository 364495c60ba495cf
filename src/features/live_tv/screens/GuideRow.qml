pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A channel and its programmes in the window.
Item {
    id: row

    required property int index
    required property int number
    required property string name
    required property string logo
    required property bool favorite
    required property bool locked
    required property bool archive
    required property bool focused
    required property bool guideLoading
    required property var programmes
    property LiveTvScreen screen: null
    property real pixelsPerMinute: 1

    objectName: "guideRow" + index
    height: AppTheme.guideRowHeight
    // Every row made asks for its guide, also after a switch to a category
    // of the same size: the model is reset, so the rows are made again.
    Component.onCompleted: screen?.rowShown(index)

    Rectangle {
        anchors.fill: parent
        color: VlmColors.accent
        opacity: row.focused ? 0.08 : 0
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: VlmColors.card
    }

    Item {
        id: cell
        width: AppTheme.guideChannelColumn
        height: parent.height

        Text {
            id: number
            x: 12
            width: 34
            anchors.verticalCenter: parent.verticalCenter
            text: row.number
            font: AppTheme.labelLarge
            color: row.focused ? VlmColors.accent : VlmColors.textSecondary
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
                source: row.logo ? "image://net/" + encodeURIComponent(row.logo) : ""
                asynchronous: true
            }
            VlmIcon {
                anchors.centerIn: parent
                size: 22
                name: "live_tv"
                color: VlmColors.textMuted
                visible: logo.status !== Image.Ready || logo.implicitWidth === 0
            }
        }
        Text {
            anchors { left: logoBox.right; leftMargin: 10; right: icons.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
            text: row.name
            font: AppTheme.titleSmall
            color: row.focused ? VlmColors.accent : VlmColors.white
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: icons
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 4
            VlmIcon { size: 14; name: "heart"; color: VlmColors.error; visible: row.favorite }
            VlmIcon { size: 14; name: "lock"; color: VlmColors.textSecondary; visible: row.locked }
            VlmIcon { size: 14; name: "history"; color: VlmColors.textSecondary; visible: row.archive }
        }
        TapHandler {
            onTapped: row.screen.tapRow(row.index)
            onDoubleTapped: row.screen.doubleTapRow(row.index)
            onLongPressed: row.screen.openChannelMenuAt(row.index)
        }
        // The right button opens the channel menu, as a long press does.
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: row.screen.openChannelMenuAt(row.index)
        }
    }

    Item {
        id: programmes
        x: AppTheme.guideChannelColumn
        width: parent.width - AppTheme.guideChannelColumn
        height: parent.height
        clip: true

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: row.screen.openChannelMenuAt(row.index)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            visible: row.guideLoading || row.programmes.length === 0
            // A window gone back before now shows no ended programmes of a
            // channel without catch-up: say why the row is empty.
            text: row.guideLoading ? "Loading guide…"
                : !row.archive && row.screen.nowMinutes > AppTheme.guideWindowMinutes ? "No catch-up on this channel"
                : "No information"
            font: AppTheme.bodySmall
            color: VlmColors.textMuted
        }
        Repeater {
            model: row.programmes
            delegate: Rectangle {
                id: block
                required property var modelData
                x: modelData.place.x(row.pixelsPerMinute)
                y: 3
                width: modelData.place.width(row.pixelsPerMinute) // less the gap to the next
                height: programmes.height - 6
                radius: 4
                // Ended programmes are dimmed, the block as well as its title.
                color: modelData.focused ? VlmColors.accentFocus
                     : modelData.past ? Qt.rgba(VlmColors.card.r, VlmColors.card.g, VlmColors.card.b, 0.5)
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
                        name: "history"
                        color: VlmColors.textSecondary
                        visible: block.modelData.catchup
                    }
                    Rectangle {
                        objectName: "recordingDot"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 5
                        color: VlmColors.error
                        visible: block.modelData.recording === true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - (block.modelData.catchup ? 18 : 0)
                             - (block.modelData.recording === true ? 14 : 0)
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
                    onTapped: row.screen.tapProgramme(row.index, block.modelData.index)
                }
            }
        }
    }
}

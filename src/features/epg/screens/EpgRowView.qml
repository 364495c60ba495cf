pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// One channel of the TV guide page: a TV box and the name (OK or a tap
// plays it), then its programme cells on the shared time bar.
AbstractButton {
    id: row

    required property int index
    required property string name
    required property var cells
    property real scrollX: 0

    height: 64
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    background: Rectangle {
        color: row.hovered || row.activeFocus ? VlmColors.card : "transparent"
    }
    contentItem: Item {
        Item {
            id: channel
            width: 200
            height: parent.height
            Rectangle {
                anchors { fill: parent; margins: 4 }
                visible: row.activeFocus
                color: "transparent"
                radius: 8
                border.width: 2
                border.color: VlmColors.white
            }
            Rectangle {
                id: box
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 8
                color: VlmColors.field
                VlmIcon { anchors.centerIn: parent; name: "tv"; size: 22; color: VlmColors.textSecondary }
            }
            Text {
                anchors { left: box.right; leftMargin: 10; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: row.name
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font: AppTheme.bodyMedium
                color: VlmColors.white
            }
        }
        Item {
            anchors { left: channel.right; right: parent.right; top: parent.top; bottom: parent.bottom }
            clip: true
            Repeater {
                model: row.cells
                delegate: Rectangle {
                    id: programme
                    required property var modelData
                    x: programme.modelData.x - row.scrollX + 2
                    y: 4
                    width: Math.max(0, programme.modelData.width - 4)
                    height: 56
                    radius: 6
                    color: programme.modelData.now ? VlmColors.accentTint : VlmColors.surface
                    border.width: 1
                    border.color: programme.modelData.now ? VlmColors.accentBorder : VlmColors.field
                    Column {
                        anchors { fill: parent; leftMargin: 10; rightMargin: 8; topMargin: 8 }
                        spacing: 2
                        Text {
                            width: parent.width
                            text: programme.modelData.title
                            elide: Text.ElideRight
                            font: AppTheme.bodyMedium
                            color: VlmColors.white
                        }
                        Text {
                            width: parent.width
                            text: programme.modelData.detail
                            elide: Text.ElideRight
                            font: AppTheme.bodySmall
                            color: VlmColors.textMuted
                        }
                    }
                }
            }
        }
    }
}

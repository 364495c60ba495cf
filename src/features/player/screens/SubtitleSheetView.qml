pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Subtitles of what plays: off, one of the stream's own tracks, or one found
// online. Up and Down move through the rows that can be chosen, OK chooses,
// Back closes.
VlmDialog {
    id: dialog

    property PlayerScreen screen: null
    readonly property SubtitleSheet sheet: SubtitleSheet {
        player: dialog.screen
        onCloseRequested: dialog.close()
    }

    focus: true
    width: Math.min(460, parent ? parent.width - 48 : 460)
    height: Math.min(560, implicitHeight, parent ? parent.height - 48 : 560)
    padding: 16
    topPadding: 8

    onAboutToShow: {
        sheet.reset()
        list.currentIndex = 0
    }
    onOpened: list.forceActiveFocus()
    onClosed: sheet.reset() // an answer still on its way finds the sheet closed

    header: RowLayout {
        spacing: 12
        VlmIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 18
            name: "closed_caption"
            size: 24
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 18
            text: "Subtitles"
            font.family: AppTheme.displayFamily
            font.pixelSize: 20 * 4 / 3 // 20 points
            font.bold: true
            color: VlmColors.white
        }
        ToolButton {
            id: closeButton
            objectName: "subtitleClose"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            focusPolicy: Qt.NoFocus
            icon.source: "qrc:/icons/close.svg"
            icon.color: hovered ? VlmColors.white : VlmColors.textSecondary
            onClicked: dialog.close()
            background: Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: closeButton.hovered ? VlmColors.field : "transparent"
            }
        }
    }

    contentItem: ListView {
        id: list
        objectName: "subtitleList"
        clip: true
        implicitHeight: contentHeight
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.sheet.rows
        highlightMoveDuration: 0
        ScrollBar.vertical: ScrollBar {}

        // The next row that can be chosen, `step` at a time; none past the ends.
        function choosableFrom(index, step) {
            for (let i = index + step; i >= 0 && i < count; i += step) {
                if (dialog.sheet.choosable(i))
                    return i
            }
            return -1
        }
        function move(step) {
            const next = choosableFrom(currentIndex, step)
            if (next >= 0)
                currentIndex = next
        }
        // A row that stopped being choosable (the search button became its
        // status) hands the focus to the row before it.
        onCountChanged: if (!dialog.sheet.choosable(currentIndex))
            currentIndex = Math.max(0, choosableFrom(Math.min(currentIndex, count), -1))

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                event.accepted = true
                move(event.key === Qt.Key_Up ? -1 : 1)
            } else if (RemoteKeys.ok(event.key)) {
                event.accepted = true
                if (!event.isAutoRepeat)
                    dialog.sheet.choose(currentIndex)
            } else if (RemoteKeys.back(event.key)) {
                event.accepted = true
                dialog.close()
            }
        }

        delegate: ItemDelegate {
            id: row
            required property int index
            required property int kind
            required property string label
            required property string badge
            required property bool selected
            required property bool choosable

            width: ListView.view.width
            height: kind === SubtitleRows.Search ? 64 : Math.max(52, rowText.implicitHeight + 20)
            enabled: choosable
            focusPolicy: Qt.NoFocus
            highlighted: ListView.isCurrentItem && choosable
            onClicked: {
                list.currentIndex = index
                dialog.sheet.choose(index)
            }

            background: Rectangle {
                radius: 6
                color: row.kind !== SubtitleRows.Search && (row.highlighted || row.hovered)
                       ? VlmColors.field : "transparent"
                // The divider above the online part.
                Rectangle {
                    visible: row.kind === SubtitleRows.Search || row.kind === SubtitleRows.Status
                    width: parent.width
                    height: 1
                    color: VlmColors.field
                }
            }

            contentItem: Item {
                // The online search's button.
                Rectangle {
                    visible: row.kind === SubtitleRows.Search
                    anchors.centerIn: parent
                    width: searchRow.implicitWidth + 32
                    height: 40
                    radius: 20
                    color: row.highlighted || row.hovered ? VlmColors.field : "transparent"
                    border.width: row.highlighted ? 2 : 1
                    border.color: row.highlighted ? VlmColors.accent : VlmColors.textSecondary
                    Row {
                        id: searchRow
                        anchors.centerIn: parent
                        spacing: 8
                        VlmIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "download"
                            size: 20
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.label
                            font: AppTheme.bodyLarge
                            color: VlmColors.white
                        }
                    }
                }

                RowLayout {
                    visible: row.kind !== SubtitleRows.Search
                    anchors.fill: parent
                    spacing: 12
                    VlmSpinner {
                        visible: row.kind === SubtitleRows.Status && dialog.sheet.busy
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                    }
                    VlmIcon {
                        visible: row.kind !== SubtitleRows.Status
                        size: 20
                        name: row.selected ? "check" : "subtitles"
                        color: row.selected ? VlmColors.accent : VlmColors.textSecondary
                    }
                    Text {
                        id: rowText
                        Layout.fillWidth: true
                        text: row.label
                        font: AppTheme.bodyLarge
                        color: row.kind === SubtitleRows.Status ? VlmColors.textSecondary
                               : row.selected ? VlmColors.accent : VlmColors.white
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        visible: row.badge !== ""
                        Layout.preferredWidth: badgeText.implicitWidth + 12
                        Layout.preferredHeight: 22
                        radius: 4
                        color: VlmColors.field
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: row.badge
                            font: AppTheme.bodySmall
                            color: VlmColors.textSecondary
                        }
                    }
                }
            }
        }
    }
}

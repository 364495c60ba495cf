import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Subtitles of the playing stream: off, or one of its own tracks.
VlmDialog {
    id: dialog

    property PlayerScreen screen: null

    focus: true
    width: 420
    title: "Subtitles"

    onOpened: list.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12

        ListView {
            id: list
            objectName: "subtitleList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 48 * 6)
            clip: true
            keyNavigationWraps: true
            Keys.onPressed: event => {
                if (RemoteKeys.ok(event.key)) {
                    event.accepted = true
                    if (!event.isAutoRepeat)
                        list.currentItem?.choose()
                } else if (RemoteKeys.back(event.key)) {
                    event.accepted = true
                    dialog.close()
                }
            }
            model: [{ id: "no", label: "Off" }].concat((dialog.screen?.streamSubtitleTracks ?? []).map(
                track => ({ id: track.id, label: dialog.screen.audioLabel(track) })))
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                readonly property bool selected: {
                    const current = dialog.screen?.currentSubtitleId ?? "no"
                    return modelData.id === (current === "" ? "no" : current)
                }
                width: ListView.view.width
                height: 48
                highlighted: ListView.isCurrentItem
                onClicked: choose()
                function choose() {
                    if (modelData.id === "no")
                        dialog.screen.subtitlesOff()
                    else
                        dialog.screen.selectSubtitle(modelData.id)
                    dialog.close()
                }
                background: Rectangle {
                    radius: 6
                    color: row.highlighted || row.hovered ? VlmColors.field : "transparent"
                }
                contentItem: Row {
                    spacing: 12
                    VlmIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 20
                        name: row.selected ? "check" : ""
                        color: VlmColors.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.label
                        font: AppTheme.bodyLarge
                        color: row.selected ? VlmColors.accent : VlmColors.white
                    }
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: (dialog.screen?.streamSubtitleTracks.length ?? 0) === 0
            text: "This stream has no subtitles of its own."
            font: AppTheme.bodyMedium
            color: VlmColors.textSecondary
            wrapMode: Text.Wrap
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt.labs.folderlistmodel
import Velmora

// Chooses a playlist file, in the product's own look: folders first, then
// .m3u and .m3u8 files. Up/Down move, OK or a click opens a folder or takes
// the file, Left or Backspace go up a folder, Back closes.
VlmDialog {
    id: dialog

    // Where it opens: the user's home folder.
    required property url startFolder
    signal chosen(string path)

    title: "Choose a playlist"
    width: Math.min(640, parent ? parent.width - 80 : 640)
    height: Math.min(560, parent ? parent.height - 80 : 560)

    onOpened: {
        files.folder = dialog.startFolder
        list.currentIndex = 0
        list.forceActiveFocus()
    }

    FolderListModel {
        id: files
        nameFilters: ["*.m3u", "*.m3u8", "*.M3U", "*.M3U8"]
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        sortCaseSensitive: false
    }

    function goUp() {
        if (String(files.parentFolder) === "")
            return
        files.folder = files.parentFolder
        list.currentIndex = 0
    }
    function activate(index) {
        if (index < 0 || index >= files.count)
            return
        if (files.isFolder(index)) {
            files.folder = files.get(index, "fileUrl")
            list.currentIndex = 0
        } else {
            dialog.chosen(files.get(index, "filePath"))
            dialog.close()
        }
    }

    contentItem: Column {
        width: dialog.availableWidth
        spacing: 12
        Row {
            spacing: 8
            width: parent.width
            VlmButton {
                id: upButton
                objectName: "chooserUp"
                outlined: true
                text: "Up"
                icon.source: "qrc:/icons/back.svg"
                handler: String(files.parentFolder) === "" ? null : () => dialog.goUp()
                focusPolicy: Qt.NoFocus
            }
            Text {
                objectName: "chooserFolder"
                width: parent.width - upButton.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: decodeURIComponent(String(files.folder).replace(/^file:\/\//, ""))
                font: AppTheme.bodyMedium
                color: VlmColors.textSecondary
                elide: Text.ElideLeft
            }
        }
        ListView {
            id: list
            objectName: "chooserList"
            width: parent.width
            height: dialog.availableHeight - upButton.height - 12
            clip: true
            model: files
            focus: true
            keyNavigationWraps: false
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Keys.onPressed: event => {
                if (RemoteKeys.ok(event.key)) {
                    event.accepted = true
                    if (!event.isAutoRepeat)
                        dialog.activate(list.currentIndex)
                } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Backspace) {
                    event.accepted = true
                    dialog.goUp()
                }
            }
            delegate: Rectangle {
                id: row
                required property int index
                required property string fileName
                required property bool fileIsDir
                objectName: "chooserEntry" + index
                width: ListView.view.width
                height: 44
                radius: AppTheme.fieldRadius
                color: ListView.isCurrentItem ? VlmColors.accentTint
                       : hover.hovered ? VlmColors.card : "transparent"
                border.color: ListView.isCurrentItem && list.activeFocus ? VlmColors.accentBorder
                                                                         : "transparent"
                VlmIcon {
                    id: kindIcon
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.fileIsDir ? "folder" : "playlist"
                    size: 20
                    color: row.fileIsDir ? VlmColors.textSecondary : VlmColors.accent
                }
                Text {
                    anchors.left: kindIcon.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.fileName
                    font: AppTheme.bodyLarge
                    color: VlmColors.white
                    elide: Text.ElideMiddle
                }
                HoverHandler { id: hover }
                TapHandler {
                    onTapped: {
                        list.currentIndex = row.index
                        dialog.activate(row.index)
                    }
                }
            }
            Text {
                objectName: "chooserEmpty"
                anchors.centerIn: parent
                visible: files.status === FolderListModel.Ready && files.count === 0
                text: "No folders or playlists here"
                font: AppTheme.bodyMedium
                color: VlmColors.textMuted
            }
        }
    }
}

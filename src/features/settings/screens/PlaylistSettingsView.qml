pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// "/playlist-settings": reload the catalogue and the guide now (with how far
// each has got), choose their automatic reloads, and the account's facts.
// Up/Down move between the four rows, OK runs one or opens its choices,
// Back leaves.
ScreenPage {
    id: page

    // Qt.callLater, by a name the QML linter of Qt 6.4 takes for a function.
    function later(action) {
        const callLater = Qt.callLater
        callLater(action)
    }

    required property PlaylistSettingsScreen screen
    Connections {
        target: page.screen
        function onPickerRequested() { picker.open() }
    }

    // The row that had the keys last: they go back there when a picker closes.
    property Item lastRow: null

    Component.onCompleted: page.forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus)
            return
        if (lastRow)
            lastRow.forceActiveFocus()
        else
            updatePlaylist.forceActiveFocus()
    }

    function leave() { page.screen.back() }

    Keys.onPressed: event => {
        if (RemoteKeys.back(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                page.leave()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    SettingsTopBar {
        id: topBar
        width: parent.width
        title: "Playlist & EPG"
        onBack: page.leave()
    }

    Flickable {
        id: scroller
        anchors { top: topBar.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        contentHeight: body.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Keeps the row with the keys in view, with its section's title.
        function reveal(item) {
            page.lastRow = item
            page.later(() => {
                const top = item.mapToItem(scroller.contentItem, 0, 0).y - 40
                const bottom = top + 40 + item.height + 24
                if (top < scroller.contentY)
                    scroller.contentY = Math.max(0, top)
                else if (bottom > scroller.contentY + scroller.height)
                    scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height)
            })
        }

        Column {
            id: body
            y: 24
            width: Math.min(720, scroller.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24

            SettingsCard {
                width: body.width
                title: "Playlist"
                SettingsRow {
                    id: updatePlaylist
                    objectName: "updatePlaylist"
                    width: parent.width
                    focus: true
                    iconName: "refresh"
                    title: "Update playlist"
                    subtitle: "Reload channels, movies & series from your provider"
                    busy: page.screen.playlistBusy
                    cancellable: true
                    progress: page.screen.playlistProgress
                    onClicked: page.screen.playlistBusy ? page.screen.cancelPlaylist() : page.screen.updatePlaylist()
                    onActiveFocusChanged: if (activeFocus) scroller.reveal(this)
                    KeyNavigation.down: playlistAuto
                }
                Rectangle { width: parent.width; height: 1; color: VlmColors.field }
                SettingsRow {
                    id: playlistAuto
                    objectName: "playlistAuto"
                    width: parent.width
                    iconName: "schedule"
                    title: "Auto-update playlist"
                    value: page.screen.autoLabels[page.screen.playlistAuto]
                    onClicked: page.screen.openAuto(PlaylistSettingsScreen.Playlist)
                    onActiveFocusChanged: if (activeFocus) scroller.reveal(this)
                    KeyNavigation.down: updateEpg
                }
            }

            SettingsCard {
                width: body.width
                title: "EPG / Guide"
                SettingsRow {
                    id: updateEpg
                    objectName: "updateEpg"
                    width: parent.width
                    iconName: "repeat"
                    title: "Update EPG"
                    subtitle: "Reload the full TV guide (XMLTV) now"
                    busy: page.screen.epgBusy
                    progress: page.screen.epgProgress
                    onClicked: page.screen.updateEpg()
                    onActiveFocusChanged: if (activeFocus) scroller.reveal(this)
                    KeyNavigation.up: playlistAuto
                    KeyNavigation.down: epgAuto
                }
                Rectangle { width: parent.width; height: 1; color: VlmColors.field }
                SettingsRow {
                    id: epgAuto
                    objectName: "epgAuto"
                    width: parent.width
                    iconName: "schedule"
                    title: "Auto-update EPG"
                    value: page.screen.autoLabels[page.screen.epgAuto]
                    onClicked: page.screen.openAuto(PlaylistSettingsScreen.Guide)
                    onActiveFocusChanged: {
                        // The last row: show the account card under it too.
                        if (!activeFocus)
                            return
                        page.lastRow = this
                        scroller.contentY = Math.max(0, scroller.contentHeight - scroller.height)
                    }
                    KeyNavigation.up: updateEpg
                }
            }

            SettingsCard {
                width: body.width
                title: page.screen.accountTitle
                Repeater {
                    model: page.screen.account
                    delegate: Item {
                        id: fact
                        required property int index
                        required property string label
                        required property string detail
                        width: body.width - 8
                        height: 48
                        Rectangle {
                            visible: fact.index > 0
                            width: parent.width
                            height: 1
                            color: VlmColors.field
                        }
                        Text {
                            x: 16
                            width: 120
                            anchors.verticalCenter: parent.verticalCenter
                            text: fact.label
                            font.pixelSize: 13
                            color: VlmColors.textMuted
                        }
                        Text {
                            objectName: "fact" + fact.label
                            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                            text: fact.detail
                            font.pixelSize: 14
                            color: VlmColors.white
                        }
                    }
                }
            }

            Rectangle {
                objectName: "expiryWarning"
                visible: page.screen.expiryWarning !== ""
                width: body.width
                height: warning.implicitHeight + 24
                radius: 8
                color: VlmColors.errorTint
                border.width: 1
                border.color: VlmColors.errorBorder
                Text {
                    id: warning
                    anchors { left: parent.left; right: parent.right; margins: 16; verticalCenter: parent.verticalCenter }
                    text: page.screen.expiryWarning
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: VlmColors.white
                }
            }

            Text {
                objectName: "lastUpdates"
                width: body.width
                text: page.screen.lastUpdates
                font.pixelSize: 12
                color: VlmColors.textMuted
                wrapMode: Text.Wrap
            }
        }
    }

    SettingsPicker {
        id: picker
        objectName: "autoPicker"
        title: page.screen.pickerTitle
        choices: page.screen.choices
        onChosen: row => page.screen.choose(row)
        onClosed: page.forceActiveFocus()
    }
}

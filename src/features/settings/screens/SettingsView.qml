import QtQuick
import QtQuick.Controls
import Velmora

// "/settings": the heading, five sections of tiles and the footer. Up/Down
// move from tile to tile, OK runs one (a picker, a toggle, a page); Left and
// Back reach the sidebar. Pickers and dialogs close with Back.
ScreenPage {
    id: page

    // Qt.callLater, by a name the QML linter of Qt 6.4 takes for a function.
    function later(action) {
        const callLater = Qt.callLater
        callLater(action)
    }

    required property SettingsScreen screen
    Connections {
        target: page.screen
        function onPickerRequested() { picker.open() }
        function onAccountsRequested() { accounts.open() }
        function onNewPinRequested() { newPin.open() }
        function onSwitched() { AppRouter.go("/loading") }
        function onSignedOut() { AppRouter.go("/login") }
    }

    Component.onCompleted: page.forceActiveFocus()
    onActiveFocusChanged: if (activeFocus) tiles.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    ListView {
        id: tiles
        objectName: "settingsTiles"
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width - 64, 760)
        focus: true
        model: page.screen.tiles
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 120
        preferredHighlightEnd: height - 120
        highlightMoveDuration: 150
        // The last tile brings the footer (the version) into view with it.
        onCurrentIndexChanged: if (currentIndex === count - 1) page.later(tiles.positionViewAtEnd)
        header: Item {
            width: tiles.width
            height: 112
            Rectangle {
                id: bar
                y: 44
                width: 4
                height: 28
                radius: 2
                AccentGradient { anchors.fill: parent; radius: 2 }
            }
            Text {
                anchors { left: bar.right; leftMargin: 12; verticalCenter: bar.verticalCenter }
                text: "SETTINGS"
                font.family: AppTheme.displayFamily
                font.pixelSize: 28
                font.bold: true
                font.letterSpacing: 2
                color: VlmColors.white
            }
        }
        delegate: SettingsTile {
            width: tiles.width
            focus: ListView.isCurrentItem
            objectName: "settingsTile" + index
            onClicked: {
                tiles.currentIndex = index
                page.screen.activate(index)
            }
            Keys.onPressed: event => {
                if (RemoteKeys.ok(event.key)) {
                    event.accepted = true
                    if (!event.isAutoRepeat)
                        page.screen.activate(index)
                }
            }
        }
        footer: Column {
            width: tiles.width
            topPadding: 40
            bottomPadding: 48
            spacing: 10
            AccentGradient {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                radius: 12
                Text {
                    anchors.centerIn: parent
                    text: "▶"
                    font.pixelSize: 24
                    color: VlmColors.white
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Velmora TV"
                font.family: AppTheme.displayFamily
                font.pixelSize: 16
                font.bold: true
                font.letterSpacing: 2
                color: VlmColors.white
            }
            Text {
                objectName: "settingsVersion"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.screen.version
                font.pixelSize: 12
                color: VlmColors.textMuted
            }
        }
    }

    SettingsPicker {
        id: picker
        objectName: "settingsPicker"
        title: page.screen.pickerTitle
        choices: page.screen.choices
        onChosen: row => page.screen.choose(row)
        onClosed: tiles.forceActiveFocus()
    }

    SettingsPicker {
        id: accounts
        objectName: "accountPicker"
        title: "Switch Account"
        accounts: true
        choices: page.screen.choices
        onChosen: row => page.screen.switchTo(row)
        onRemoved: row => page.screen.forgetAccount(row)
        onClosed: tiles.forceActiveFocus()
    }

    SetPinDialog {
        id: newPin
        objectName: "newPinDialog"
        onFinished: accepted => { if (accepted) page.screen.newPinSaved() }
        onClosed: tiles.forceActiveFocus()
    }
}

pragma ComponentBehavior: Bound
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
        // The keys keep the focused tile in view; a click leaves the list
        // where it is, or the next click would land on another tile.
        property bool byPointer: false
        highlightRangeMode: byPointer ? ListView.NoHighlightRange : ListView.ApplyRange
        preferredHighlightBegin: 120
        preferredHighlightEnd: height - 120
        highlightMoveDuration: 150
        Keys.onPressed: event => {
            tiles.byPointer = false
            event.accepted = false
        }
        // The last tile brings the footer (the version) into view with it.
        onCurrentIndexChanged: if (currentIndex === count - 1 && !byPointer) page.later(tiles.positionViewAtEnd)
        // From its own file: a list cannot make a header or footer declared in a
        // bound file (Qt 6.4). The list owns the component, or the
        // JavaScript heap would collect it under the list.
        header: Qt.createComponent("SettingsHeading.qml", Component.PreferSynchronous, tiles)
        footer: Qt.createComponent("SettingsFooter.qml", Component.PreferSynchronous, tiles)
        delegate: SettingsTile {
            width: tiles.width
            focus: ListView.isCurrentItem
            objectName: "settingsTile" + index
            onClicked: {
                const y = tiles.contentY
                tiles.byPointer = true
                tiles.currentIndex = index
                tiles.contentY = y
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
    }

    Binding {
        target: tiles.footerItem as SettingsFooter
        property: "version"
        value: page.screen.version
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

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// One title of the library: its poster (a film sign when there is none) over
// its name. OK or a tap opens it; a long OK or the menu key asks for "Remove".
FocusScope {
    id: tile

    required property int index
    required property string name
    required property string image

    signal opened()
    signal menu()

    width: 120
    height: 210

    Keys.onPressed: event => {
        if (RemoteKeys.ok(event.key)) {
            ok.press(event)
        } else if (event.key === Qt.Key_Menu && !event.isAutoRepeat) {
            event.accepted = true
            tile.menu()
        }
    }
    Keys.onReleased: event => {
        if (RemoteKeys.ok(event.key))
            ok.release(event)
    }

    KeyHold {
        id: ok
        onShortPress: tile.opened()
        onLongPress: tile.menu()
    }

    PosterImage {
        id: poster
        y: 4
        width: 120
        height: 170
        radius: AppTheme.cardRadius
        url: tile.image
        decodeWidth: 240
        ring: tile.activeFocus ? 2 : 0
        scale: tile.activeFocus ? 1.06 : 1.0
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    Text {
        anchors { top: poster.bottom; topMargin: 6; left: parent.left; right: parent.right }
        text: tile.name
        font: AppTheme.bodySmall
        color: tile.activeFocus ? VlmColors.white : VlmColors.textSecondary
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    TapHandler { onTapped: tile.opened() }
    TapHandler { acceptedButtons: Qt.RightButton; onTapped: tile.menu() }
    TapHandler { onLongPressed: tile.menu() }
}

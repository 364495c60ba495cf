pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// One title of the library: its poster (a film sign when there is none) over
// its name; a recording's channel logo over its title and when it was made
// (a red dot while it records). OK or a tap opens it; a long OK, the menu key
// or a right click asks for its menu ("Remove", "Delete recording"…).
FocusScope {
    id: tile

    required property int index
    required property string name
    required property string image
    required property string detail
    required property bool recordingNow
    readonly property bool recording: detail !== ""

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
        height: tile.recording ? 120 : 170
        radius: AppTheme.cardRadius
        url: tile.image
        decodeWidth: 240
        ring: tile.activeFocus ? 2 : 0
        scale: tile.activeFocus ? 1.06 : 1.0
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        objectName: "recordingNowDot"
        visible: tile.recordingNow
        anchors { top: poster.top; right: poster.right; margins: 8 }
        width: 14
        height: 14
        radius: 7
        color: VlmColors.error
        border.width: 2
        border.color: VlmColors.white
    }
    Text {
        id: nameText
        anchors { top: poster.bottom; topMargin: 6; left: parent.left; right: parent.right }
        text: tile.name
        font: AppTheme.bodySmall
        color: tile.activeFocus ? VlmColors.white : VlmColors.textSecondary
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Text {
        anchors { top: nameText.bottom; topMargin: 2; left: parent.left; right: parent.right }
        visible: tile.recording
        text: tile.detail
        font: AppTheme.bodySmall
        color: tile.recordingNow ? VlmColors.error : VlmColors.textMuted
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
    TapHandler { onTapped: tile.opened() }
    TapHandler { acceptedButtons: Qt.RightButton; onTapped: tile.menu() }
    TapHandler { onLongPressed: tile.menu() }
}

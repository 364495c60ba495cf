pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "Continue Watching" for one kind; nothing at all when there is none. OK
// resumes the focused tile; a held OK removes it.
FocusScope {
    id: view

    property alias kind: entries.kind
    readonly property bool takesFocus: entries.count > 0

    implicitHeight: entries.count > 0 ? header.height + tiles.height : 0
    visible: entries.count > 0

    ContinueWatchingRow {
        id: entries
    }

    RowHeader {
        id: header
        width: parent.width
        title: "Continue Watching"
    }
    ListView {
        id: tiles
        objectName: "continueWatching"
        anchors.top: header.bottom
        width: parent.width
        height: 168
        focus: true
        orientation: ListView.Horizontal
        spacing: 16
        leftMargin: 24
        rightMargin: 24
        clip: true
        model: entries
        // A row that fills after it was made (a film watched while the page
        // waited underneath) starts on its first tile, or the keys land on
        // no tile at all.
        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 24
        preferredHighlightEnd: width - 272
        highlightMoveDuration: 150
        boundsBehavior: Flickable.StopAtBounds
        delegate: CwTile {
            required property int index
            required title
            required subtitle
            required image
            required fraction
            objectName: "cwTile" + index
            y: 8
            focus: ListView.isCurrentItem
            onResume: entries.resume(index)
            onRemove: entries.remove(index)
        }
        Keys.onPressed: event => { if (RemoteKeys.ok(event.key)) ok.press(event) }
        Keys.onReleased: event => { if (RemoteKeys.ok(event.key)) ok.release(event) }
    }
    KeyHold {
        id: ok
        onShortPress: entries.resume(tiles.currentIndex)
        onLongPress: entries.remove(tiles.currentIndex)
    }
}

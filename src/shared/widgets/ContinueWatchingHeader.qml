pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The gap and the continue-watching row above a home page's categories,
// made by the category list as its header.
FocusScope {
    id: header

    property int kind: Content.Movie
    readonly property bool takesFocus: continueWatching.takesFocus

    function takeKeys() { continueWatching.forceActiveFocus() }

    width: ListView.view ? ListView.view.width : 0
    height: 12 + continueWatching.implicitHeight

    ContinueWatchingRowView {
        id: continueWatching
        objectName: "continueWatching"
        y: 12
        width: parent.width
        kind: header.kind
    }
}

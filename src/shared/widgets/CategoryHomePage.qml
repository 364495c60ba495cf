pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The movie and series homes: Continue Watching, then a row per category,
// made only as they come within 1,800 units of the visible part. Up/Down move
// between rows (empty ones are passed over), Left/Right along a row, OK
// opens; Left at the first card and Back reach the sidebar.
ScreenPage {
    id: page

    // The screen's state: a VodHomeScreen or a SeriesHomeScreen.
    required property CategoryHome screen

    Component.onCompleted: {
        page.forceActiveFocus()
        page.screen.open()
        // Rows a catalogue in memory gives at once are there already.
        if (!page.screen.loading)
            keysLater.start()
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    // Over the list rather than in its place: a hidden list would not get
    // the keys back when it shows.
    Rectangle {
        anchors.fill: parent
        z: 1
        visible: page.screen.loading
        color: VlmColors.background
        HomeSkeleton { anchors.fill: parent }
    }

    ListView {
        id: rows
        objectName: "categoryRows"
        anchors.fill: parent
        focus: true
        model: page.screen.categories
        cacheBuffer: 1800
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        // The focused row stays in view as Up/Down move.
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 40
        preferredHighlightEnd: height - 40
        highlightMoveDuration: 200
        // From its own file: a list cannot make a header declared in a
        // bound file (Qt 6.4). The list owns the component, or the
        // JavaScript heap would collect it under the list.
        header: Qt.createComponent("ContinueWatchingHeader.qml", Component.PreferSynchronous, rows)
        bottomMargin: 40
        delegate: FocusScope {
            id: entry
            required property int index
            required property string catId
            required property string title
            width: rows.width
            focus: ListView.isCurrentItem
            height: categoryRow.implicitHeight + (categoryRow.visible ? 12 : 0)
            readonly property bool takesFocus: categoryRow.takesFocus
            LazyCategoryRowView {
                id: categoryRow
                objectName: "categoryRow" + entry.index
                width: parent.width
                focus: true
                catId: entry.catId
                title: entry.title
                type: page.screen.kind
            }
        }
    }

    readonly property ContinueWatchingHeader continueWatchingHeader:
        rows.headerItem as ContinueWatchingHeader
    Binding {
        target: page.continueWatchingHeader
        property: "kind"
        value: page.screen.kind
    }
    // Whether the keys are on the continue-watching row above the categories.
    property bool onContinueWatching: false

    function continueWatchingShown() {
        const header = page.continueWatchingHeader
        return header !== null && header.takesFocus
    }

    // The next row in that direction that takes the keys; rows not made yet
    // count, as they load when reached.
    function moveRow(step) {
        if (page.onContinueWatching) {
            if (step > 0 && rows.count > 0) {
                page.onContinueWatching = false
                rows.forceActiveFocus()
                return focusRow(0, 1)
            }
            return false
        }
        if (focusRow(rows.currentIndex + step, step))
            return true
        if (step < 0 && continueWatchingShown()) {
            page.onContinueWatching = true
            rows.positionViewAtBeginning()
            page.continueWatchingHeader.takeKeys()
            return true
        }
        return false
    }

    function focusRow(from, step) {
        for (let i = from; i >= 0 && i < rows.count; i += step) {
            const item = rows.itemAtIndex(i)
            if (item === null || item.takesFocus) {
                rows.currentIndex = i
                if (rows.currentItem !== null && page.activeFocus)
                    rows.currentItem.forceActiveFocus()
                if (step < 0 && i === 0)
                    rows.positionViewAtBeginning()
                return true
            }
        }
        return false
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Down || event.key === Qt.Key_Up)
            event.accepted = moveRow(event.key === Qt.Key_Down ? 1 : -1)
    }

    // The last tile removed: the keys go on to the first row, where they show.
    // A row that appears or grows above the first row (a title watched
    // while the page waited under the player) comes into view with it.
    Connections {
        target: page.continueWatchingHeader
        function onHeightChanged() {
            if (!page.onContinueWatching && rows.currentIndex <= 0)
                rows.positionViewAtBeginning()
        }
        function onTakesFocusChanged() {
            if (page.continueWatchingHeader.takesFocus || !page.onContinueWatching)
                return
            page.onContinueWatching = false
            rows.forceActiveFocus()
            page.focusRow(0, 1)
        }
    }

    // Once the rows are there: Continue Watching takes the keys, else the
    // first row that has titles.
    function giveKeys() {
        if (!page.activeFocus)
            return // the sidebar has the keys
        if (!page.screen.loading && page.continueWatchingShown()) {
            page.onContinueWatching = true
            page.continueWatchingHeader.takeKeys()
        } else {
            page.focusRow(0, 1)
        }
    }

    Connections {
        target: page.screen
        function onLoadingChanged() {
            page.giveKeys()
        }
    }
    // Once the page that made the content at once is in place.
    Timer {
        id: keysLater
        interval: 0
        onTriggered: page.giveKeys()
    }
}

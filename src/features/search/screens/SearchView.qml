pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "/search": the search box, and under it the continue-watching rows while
// nothing is typed, then the hits: programmes of the guide in a row ("On
// TV"), movies and series as a poster grid. Typed keys go to the field; Down
// moves into the rows, the "On TV" row, then the grid; arrows move there, OK
// opens, Up from the top comes back to the field. Back empties the field first,
// then reaches the sidebar, as Left at the leftmost place does.
ScreenPage {
    id: page

    required property SearchScreen screen

    // Where the keys were, to put them back when the page has them again
    // (coming back from a title, or from the sidebar).
    property Item keysAt: field

    Component.onCompleted: field.forceActiveFocus()
    onActiveFocusChanged: {
        if (activeFocus)
            (page.keysAt.visible ? page.keysAt : field).forceActiveFocus()
    }

    readonly property bool idle: page.screen.query === ""
    readonly property bool showingTitles: !idle && grid.count > 0 && (!page.screen.searching || page.screen.partial)
    readonly property bool showingHits: showingTitles || (!idle && onTv.count > 0)

    function focusField() {
        page.keysAt = field
        field.forceActiveFocus()
    }

    // Down from the field: into the grid, or into the first row shown.
    function leaveField() {
        if (!page.idle && onTv.count > 0) {
            page.keysAt = onTv
            onTv.enter()
            return true
        }
        return page.enterGrid()
    }

    function enterGrid() {
        if (page.showingTitles) {
            page.keysAt = grid
            if (grid.currentIndex < 0)
                grid.currentIndex = 0
            grid.forceActiveFocus()
            return true
        }
        if (page.idle)
            return idleRows.enterFirst()
        return false
    }

    Keys.onPressed: event => {
        if (RemoteKeys.back(event.key) && page.screen.text !== "") {
            event.accepted = true
            if (!event.isAutoRepeat) {
                page.screen.clear()
                page.focusField()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    Rectangle {
        id: box
        objectName: "searchBox"
        x: 24
        y: 24
        width: Math.min(parent.width - 48, 760)
        height: 52
        radius: height / 2
        color: VlmColors.field
        border.width: input.activeFocus ? 1.5 : 0
        border.color: VlmColors.accent

        VlmIcon {
            id: searchIcon
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            size: 22
            name: "search"
            color: VlmColors.textSecondary
        }
        FocusScope {
            id: field
            anchors { left: searchIcon.right; leftMargin: 12; right: clearButton.left; rightMargin: 8; top: parent.top; bottom: parent.bottom }
            TextInput {
                id: input
                objectName: "searchField"
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                focus: true
                text: page.screen.text
                onTextChanged: page.screen.text = text
                onActiveFocusChanged: if (activeFocus) page.keysAt = field
                font: AppTheme.bodyLarge
                color: VlmColors.white
                selectionColor: VlmColors.accent
                clip: true
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: input.text === ""
                    text: "Search movies & series…"
                    font: AppTheme.bodyLarge
                    color: VlmColors.textMuted
                }
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Down
                            || ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && page.showingHits))
                        event.accepted = page.leaveField()
                }
            }
            TapHandler { onTapped: page.focusField() }
        }
        Rectangle {
            id: clearButton
            objectName: "searchClear"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: visible ? 34 : 0
            height: 34
            radius: 17
            visible: page.screen.query !== ""
            color: clearHover.hovered ? VlmColors.card : "transparent"
            VlmIcon { anchors.centerIn: parent; size: 18; name: "close"; color: VlmColors.textSecondary }
            HoverHandler { id: clearHover }
            TapHandler {
                onTapped: {
                    page.screen.clear()
                    page.focusField()
                }
            }
        }
    }

    Item {
        id: body
        anchors { top: box.bottom; topMargin: 16; left: parent.left; right: parent.right; bottom: parent.bottom }

        // Nothing typed: what the user was watching, and the hint.
        Flickable {
            id: idleRows
            objectName: "searchIdle"
            anchors.fill: parent
            visible: page.idle
            contentHeight: idleColumn.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // Gives the keys to a continue-watching row; false for none.
            function enter(row) {
                if (row === null || !row.takesFocus)
                    return false
                page.keysAt = row
                row.forceActiveFocus()
                idleRows.contentY = Math.min(row.y, Math.max(0, idleRows.contentHeight - idleRows.height))
                return true
            }

            // The first row with something to show.
            function enterFirst() {
                return idleRows.enter(movieRow.takesFocus ? movieRow : seriesRow)
            }

            // Up from the movies (or from the series with no movies above)
            // returns to the field.
            function step(row, by) {
                if (by > 0)
                    return row === movieRow && idleRows.enter(seriesRow)
                if (row === seriesRow && idleRows.enter(movieRow))
                    return true
                idleRows.contentY = 0
                page.focusField()
                return true
            }

            Column {
                id: idleColumn
                width: idleRows.width
                ContinueWatchingRowView {
                    id: movieRow
                    objectName: "searchMovieRow"
                    width: parent.width
                    kind: Content.Movie
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                            event.accepted = idleRows.step(movieRow, event.key === Qt.Key_Up ? -1 : 1)
                    }
                }
                ContinueWatchingRowView {
                    id: seriesRow
                    objectName: "searchSeriesRow"
                    width: parent.width
                    kind: Content.Series
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                            event.accepted = idleRows.step(seriesRow, event.key === Qt.Key_Up ? -1 : 1)
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(240, idleRows.height - movieRow.height - seriesRow.height)
                    Column {
                        anchors.centerIn: parent
                        spacing: 10
                        VlmIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 56
                            name: "film"
                            color: VlmColors.textMuted
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Find something to watch"
                            font: AppTheme.titleMedium
                            color: VlmColors.white
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Start typing to search across all movies & series"
                            font: AppTheme.bodySmall
                            color: VlmColors.textMuted
                        }
                    }
                }
            }
        }

        // Waiting: for the typing pause, or for the index.
        Column {
            objectName: "searchWaiting"
            anchors.centerIn: parent
            spacing: 10
            visible: !page.idle && page.screen.searching && !page.showingTitles && onTv.count === 0
            VlmSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                width: AppTheme.pageSpinnerSize
                height: AppTheme.pageSpinnerSize
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Searching your library…"
                font: AppTheme.bodyLarge
                color: VlmColors.white
            }
            Text {
                objectName: "searchProgress"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.screen.progressText
                font: AppTheme.bodySmall
                color: VlmColors.textMuted
            }
        }

        Column {
            objectName: "searchNoResults"
            anchors.centerIn: parent
            spacing: 10
            visible: !page.idle && !page.screen.searching && grid.count === 0 && onTv.count === 0
            VlmIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 48
                name: "search_off"
                color: VlmColors.textMuted
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, body.width - 48)
                text: "No results for \"" + page.screen.query + "\""
                font: AppTheme.bodyLarge
                color: VlmColors.textSecondary
                elide: Text.ElideRight
            }
        }

        // Hits from the titles indexed so far: more are on their way.
        Row {
            id: partialBanner
            objectName: "searchPartial"
            x: 24
            height: visible ? 28 : 0
            spacing: 10
            visible: page.showingTitles && page.screen.partial
            VlmSpinner {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: page.screen.progressText
                font: AppTheme.bodySmall
                color: VlmColors.textMuted
            }
        }

        OnTvStrip {
            id: onTv
            objectName: "onTvStrip"
            anchors { top: partialBanner.bottom; left: parent.left; right: parent.right }
            height: implicitHeight
            model: page.screen.onTv
            visible: !page.idle && count > 0
            onActiveFocusChanged: if (activeFocus) page.keysAt = onTv
            onVisibleChanged: if (!visible && activeFocus) page.focusField()
            onOpened: index => page.screen.openOnTv(index)
            onUp: page.focusField()
            onDown: page.enterGrid()
        }

        PosterGrid {
            id: grid
            objectName: "searchGrid"
            anchors { top: onTv.visible ? onTv.bottom : partialBanner.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            visible: page.showingTitles
            leftMargin: 24
            rightMargin: 8
            topMargin: 4
            bottomMargin: 32
            model: page.screen.results
            currentIndex: -1
            showsKind: true
            cellName: "hit"
            // New hits start again at the first one.
            onCountChanged: currentIndex = activeFocus && count > 0 ? 0 : -1
            onVisibleChanged: if (!visible && activeFocus) page.focusField()
            onActiveFocusChanged: if (activeFocus) page.keysAt = grid
            onOpened: index => page.screen.open(index)
            onUpFromTop: {
                if (onTv.visible)
                    page.leaveField()
                else
                    page.focusField()
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "/series/:id": the artwork under two shades, the facts, "Resume S2 E3"
// when the user was watching, the library buttons, the season chips and the
// season's episodes. Up/Down move between the buttons, the chips and the
// episodes; Left/Right choose the season on the chips; OK plays; Back returns.
ScreenPage {
    id: page

    required property SeriesDetailScreen screen

    Component.onCompleted: {
        page.screen.open()
        page.forceActiveFocus()
    }

    // The first keys: "Resume" when there is one, else the first episode.
    // Later, once the list that shows with the series is made.
    Connections {
        target: page.screen
        function onLoadingChanged() {
            if (!page.screen.loading)
                firstFocus.start()
        }
        // Another season starts at its first episode.
        function onSeasonChanged() {
            episodes.currentIndex = episodes.count > 0 ? 0 : -1
        }
    }
    Timer {
        id: firstFocus
        interval: 0
        onTriggered: page.takeFirstFocus()
    }
    function takeFirstFocus() {
        if (!page.activeFocus)
            return
        if (!page.screen.found)
            failure.takeKeys()
        else if (page.screen.resumeLabel !== "" || !page.focusEpisodes())
            page.focusButtons()
    }

    Keys.onPressed: event => {
        if (RemoteKeys.back(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                page.screen.back()
        }
    }

    function focusButtons() {
        episodes.keysOnEpisodes = false
        episodes.positionViewAtBeginning()
        page.header.takeButtons()
    }
    function focusChips() {
        if (page.screen.seasonChips.length === 0)
            return false
        episodes.keysOnEpisodes = false
        episodes.positionViewAtBeginning() // the artwork and the back button with them
        page.header.takeChips()
        return true
    }
    function focusEpisodes() {
        if (episodes.count === 0)
            return false
        if (episodes.currentIndex < 0 || episodes.currentIndex >= episodes.count)
            episodes.currentIndex = 0
        episodes.keysOnEpisodes = true
        episodes.forceActiveFocus()
        if (episodes.currentItem !== null)
            episodes.currentItem.forceActiveFocus()
        // On the first episode the page stays at its top: the back button
        // and the artwork in view, the episode below them.
        if (episodes.currentIndex === 0)
            episodes.positionViewAtBeginning()
        return true
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    PageSpinner { visible: page.screen.loading }

    PageFailure {
        id: failure
        visible: !page.screen.loading && !page.screen.found
        text: page.screen.failure !== "" ? page.screen.failure : "Series not found"
        canRetry: page.screen.canRetry
        // The page keeps the keys while the answer comes.
        onRetry: { page.forceActiveFocus(); page.screen.retry() }
        onGoBack: page.screen.back()
    }

    // The header above the episodes, once made.
    readonly property SeriesHero header: episodes.headerItem as SeriesHero
    Binding {
        target: page.header
        property: "screen"
        value: page.screen
    }
    Binding {
        target: page.header
        property: "pageHeight"
        value: page.height
    }
    Connections {
        target: page.header
        function onDown() { page.focusChips() || page.focusEpisodes() }
        function onUp() { page.focusButtons() }
        function onIntoEpisodes() { page.focusEpisodes() }
    }

    ListView {
        id: episodes
        objectName: "episodeList"
        anchors.fill: parent
        visible: !page.screen.loading && page.screen.found
        model: page.screen.episodes
        spacing: 6
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 120
        preferredHighlightEnd: height - 60
        highlightMoveDuration: 200
        // From its own file: a list cannot make a header declared in a
        // bound file (Qt 6.4). The list owns the component, or the
        // JavaScript heap would collect it under the list.
        header: Qt.createComponent("SeriesHero.qml", Component.PreferSynchronous, episodes)
        bottomMargin: 40
        // A new season starts at its first episode.
        onCountChanged: currentIndex = count > 0 ? Math.max(0, Math.min(currentIndex, count - 1)) : -1

        property int hoveredEpisode: -1
        // The header shares the list's focus scope: the current episode may
        // take the focus only while the keys are down among the episodes, or
        // a change of season would pull them off the chips.
        property bool keysOnEpisodes: false

        delegate: EpisodeTile {
            x: 40
            width: episodes.width - 80
            focus: ListView.isCurrentItem && episodes.keysOnEpisodes
            objectName: "episode" + index
            hovered: episodes.hoveredEpisode === index
            onPointerMoved: inside => episodes.hoveredEpisode = inside ? index : (episodes.hoveredEpisode === index ? -1 : episodes.hoveredEpisode)
            onPlay: page.screen.play(index)
        }

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Down && currentIndex < count - 1) {
                event.accepted = true
                currentIndex += 1
            } else if (event.key === Qt.Key_Up) {
                event.accepted = true
                if (currentIndex > 0)
                    currentIndex -= 1
                else if (!page.focusChips())
                    page.focusButtons()
            }
        }
    }
}

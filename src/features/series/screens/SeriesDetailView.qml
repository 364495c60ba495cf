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
            (page.screen.canRetry ? retryButton : goBackButton).forceActiveFocus()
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
        return true
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    VlmSpinner {
        anchors.centerIn: parent
        width: 36
        height: 36
        visible: page.screen.loading
    }

    Column {
        anchors.centerIn: parent
        spacing: 16
        visible: !page.screen.loading && !page.screen.found
        VlmIcon { anchors.horizontalCenter: parent.horizontalCenter; size: 48; name: "error"; color: VlmColors.error }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            objectName: "failureText"
            text: page.screen.failure !== "" ? page.screen.failure : "Series not found"
            font: AppTheme.titleLarge
            color: VlmColors.white
        }
        VlmButton {
            id: retryButton
            objectName: "retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.screen.canRetry
            text: "Retry"
            // The page keeps the keys while the answer comes.
            handler: () => { page.forceActiveFocus(); page.screen.retry() }
            KeyNavigation.down: goBackButton
        }
        VlmButton {
            id: goBackButton
            objectName: "goBack"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Go Back"
            KeyNavigation.up: retryButton.visible ? retryButton : null
            handler: () => page.screen.back()
        }
    }

    // The header above the episodes, once made (its type is not one the list can name).
    property var header: null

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
        header: DetailHeader {}
        footer: Item { width: episodes.width; height: 40 }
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

    component DetailHeader: FocusScope {
        id: header
        width: episodes.width
        height: hero.height + (chips.visible ? chips.height + 24 : 0) + 12
        Component.onCompleted: page.header = this

        function takeButtons() {
            if (resumeButton.visible)
                resumeButton.forceActiveFocus()
            else
                library.forceActiveFocus()
        }
        // The episode list is made again for the new season and takes the
        // keys as it is; they stay on the chips.
        function chooseSeason(index) {
            page.screen.selectedSeason = index
            chipList.forceActiveFocus()
        }
        function takeChips() {
            chipList.currentIndex = page.screen.selectedSeason
            chipList.forceActiveFocus()
        }

        Item {
            id: hero
            width: parent.width
            height: page.height * 0.55

            PosterImage {
                anchors.fill: parent
                url: page.screen.artwork
                decodeWidth: 1280
                showIcon: false
            }
            // Clear down to 40 %, the background colour at the bottom.
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.4; color: "transparent" }
                    GradientStop { position: 1.0; color: VlmColors.background }
                }
            }
            // Clear over the right half, black at 60 % on the left edge.
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.6) }
                    GradientStop { position: 0.5; color: "transparent" }
                }
            }
            Rectangle {
                objectName: "detailBack"
                x: 16
                y: 16
                width: 44
                height: 44
                radius: 22
                color: Qt.rgba(0, 0, 0, 0.5)
                VlmIcon { anchors.centerIn: parent; size: 22; name: "back" }
                TapHandler { onTapped: page.screen.back() }
            }

            Column {
                x: 40
                anchors { bottom: parent.bottom; bottomMargin: 32 }
                width: Math.min(500, hero.width - 80)
                spacing: 12

                Text {
                    objectName: "seriesTitle"
                    width: parent.width
                    text: page.screen.title
                    font.family: AppTheme.displayFamily
                    font.pixelSize: 42
                    font.bold: true
                    color: VlmColors.white
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 12
                    Row {
                        spacing: 4
                        visible: page.screen.rating !== ""
                        Text { text: "★"; color: VlmColors.rating; font: AppTheme.bodyMedium }
                        Text { text: page.screen.rating; color: VlmColors.rating; font: AppTheme.bodyMedium }
                    }
                    Text {
                        objectName: "seriesFacts"
                        text: page.screen.year + (page.screen.seasonCount !== "" ? (page.screen.year !== "" ? " · " : "") + page.screen.seasonCount : "")
                        visible: text !== ""
                        color: VlmColors.textSecondary
                        font: AppTheme.bodyMedium
                    }
                }
                Text {
                    width: parent.width
                    visible: page.screen.plot !== ""
                    text: page.screen.plot
                    font: AppTheme.bodyMedium
                    color: VlmColors.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 12
                    VlmButton {
                        id: resumeButton
                        objectName: "resumeButton"
                        visible: page.screen.resumeLabel !== ""
                        text: page.screen.resumeLabel
                        icon.source: "qrc:/icons/play.svg"
                        handler: () => page.screen.resume()
                        KeyNavigation.right: library
                        Keys.onDownPressed: page.focusChips() || page.focusEpisodes()
                    }
                    LibraryActionsView {
                        id: library
                        anchors.verticalCenter: parent.verticalCenter
                        itemId: page.screen.seriesId
                        kind: "series"
                        name: page.screen.title
                        imageUrl: page.screen.poster
                        leftNeighbour: resumeButton.visible ? resumeButton : null
                        Keys.onDownPressed: page.focusChips() || page.focusEpisodes()
                    }
                }
            }
        }

        Row {
            id: chips
            anchors { top: hero.bottom; topMargin: 12; left: parent.left; leftMargin: 40 }
            visible: page.screen.seasonChips.length > 0
            height: 44
            spacing: 16
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "SEASON"
                font.family: AppTheme.defaultFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                color: VlmColors.textMuted
            }
            ListView {
                id: chipList
                objectName: "seasonChips"
                width: Math.min(contentWidth, header.width - 200)
                height: 40
                orientation: ListView.Horizontal
                spacing: 10
                model: page.screen.seasonChips
                currentIndex: page.screen.selectedSeason
                keyNavigationEnabled: false
                highlightRangeMode: ListView.ApplyRange
                preferredHighlightBegin: 40
                preferredHighlightEnd: width - 40
                delegate: Rectangle {
                    id: chip
                    required property int index
                    required property string modelData
                    readonly property bool chosen: index === page.screen.selectedSeason
                    objectName: "seasonChip" + index
                    width: Math.max(40, label.implicitWidth + 28)
                    height: 40
                    radius: 20
                    color: VlmColors.field
                    border.width: chipList.activeFocus && chosen ? 2 : 0
                    border.color: VlmColors.white
                    AccentGradient {
                        anchors.fill: parent
                        radius: 20
                        opacity: chip.chosen ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 150 } }
                    }
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: chip.modelData
                        font.family: AppTheme.defaultFamily
                        font.pixelSize: 15
                        font.bold: chip.chosen
                        color: chip.chosen ? VlmColors.white : VlmColors.textSecondary
                    }
                    TapHandler { onTapped: page.screen.selectedSeason = chip.index }
                }
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Left && page.screen.selectedSeason > 0) {
                        event.accepted = true
                        header.chooseSeason(page.screen.selectedSeason - 1)
                    } else if (event.key === Qt.Key_Right && page.screen.selectedSeason < count - 1) {
                        event.accepted = true
                        header.chooseSeason(page.screen.selectedSeason + 1)
                    } else if (event.key === Qt.Key_Up) {
                        event.accepted = true
                        page.focusButtons()
                    } else if (event.key === Qt.Key_Down || RemoteKeys.ok(event.key)) {
                        event.accepted = true
                        page.focusEpisodes()
                    }
                }
            }
        }
    }
}

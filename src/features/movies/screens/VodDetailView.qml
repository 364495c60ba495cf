pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "/movies/:id": the artwork under two shades, the facts, "Play" (focused
// first) and the favourite button. Back returns.
ScreenPage {
    id: page

    required property VodDetailScreen screen

    Component.onCompleted: {
        page.forceActiveFocus()
        page.screen.open()
        // A catalogue in memory gives the movie at once.
        if (!page.screen.loading)
            keysLater.start()
    }

    // "Play" has the keys first; "Retry" or "Go Back" when there is no movie.
    function giveKeys() {
        if (page.screen.loading || !page.activeFocus)
            return
        if (page.screen.found)
            playButton.forceActiveFocus()
        else
            failure.takeKeys()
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

    Keys.onPressed: event => {
        if (RemoteKeys.back(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                page.screen.back()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    PageSpinner { visible: page.screen.loading }

    PageFailure {
        id: failure
        visible: !page.screen.loading && !page.screen.found
        text: page.screen.failure !== "" ? page.screen.failure : "Movie not found"
        canRetry: page.screen.canRetry
        // The page keeps the keys while the answer comes.
        onRetry: { page.forceActiveFocus(); page.screen.retry() }
        onGoBack: page.screen.back()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !page.screen.loading && page.screen.found
        focus: page.screen.found
        contentHeight: hero.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: hero
            width: scroller.width
            height: page.height * 0.6

            PosterImage {
                anchors.fill: parent
                url: page.screen.artwork
                decodeWidth: 1280
                showIcon: false
            }
            // Dark towards the left edge where the text is, clear over the right 30 %.
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.93) }
                    GradientStop { position: 0.7; color: "transparent" }
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1.0; color: VlmColors.background }
                }
            }
            Rectangle {
                objectName: "detailBack"
                x: 24
                y: 24
                width: 44
                height: 44
                radius: 22
                color: Qt.rgba(0, 0, 0, 0.5)
                VlmIcon { anchors.centerIn: parent; size: 22; name: "back" }
                TapHandler { onTapped: page.screen.back() }
            }

            Column {
                x: 48
                anchors { bottom: parent.bottom; bottomMargin: 48 }
                width: Math.min(520, hero.width - 96)
                spacing: 14

                Row {
                    spacing: 8
                    visible: page.screen.genres.length > 0
                    Repeater {
                        model: page.screen.genres
                        delegate: Rectangle {
                            required property string modelData
                            width: genre.implicitWidth + 20
                            height: 26
                            radius: 13
                            color: Qt.rgba(1, 1, 1, 0.12)
                            Text {
                                id: genre
                                anchors.centerIn: parent
                                text: parent.modelData
                                font: AppTheme.bodySmall
                                color: VlmColors.white
                            }
                        }
                    }
                }
                Text {
                    objectName: "movieTitle"
                    width: parent.width
                    text: page.screen.title
                    font.family: AppTheme.displayFamily
                    font.pixelSize: 48
                    font.bold: true
                    color: VlmColors.white
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 16
                    Row {
                        spacing: 4
                        visible: page.screen.rating !== ""
                        Text { text: "★"; color: VlmColors.rating; font: AppTheme.bodyMedium }
                        Text { text: page.screen.rating; color: VlmColors.white; font: AppTheme.bodyMedium }
                    }
                    Text { visible: page.screen.year !== ""; text: page.screen.year; color: VlmColors.textSecondary; font: AppTheme.bodyMedium }
                    Text { objectName: "duration"; visible: page.screen.duration !== ""; text: page.screen.duration; color: VlmColors.textSecondary; font: AppTheme.bodyMedium }
                }
                Text {
                    width: parent.width
                    visible: page.screen.plot !== ""
                    text: page.screen.plot
                    font: AppTheme.bodyMedium
                    color: VlmColors.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 12
                    VlmButton {
                        id: playButton
                        objectName: "playButton"
                        text: "Play"
                        icon.source: "qrc:/icons/play.svg"
                        focus: page.screen.found
                        handler: () => page.screen.play()
                        KeyNavigation.right: library
                    }
                    LibraryActionsView {
                        id: library
                        anchors.verticalCenter: playButton.verticalCenter
                        itemId: page.screen.movieId
                        kind: Content.Movie
                        name: page.screen.title
                        imageUrl: page.screen.poster
                        leftNeighbour: playButton
                    }
                }
            }
        }
    }
}

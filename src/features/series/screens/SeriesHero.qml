pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The top of a series page: the artwork under two shades, the facts, the
// resume and library buttons and the season chips. The episode list makes
// it as its header and hands it the screen once it is made.
FocusScope {
    id: header

    property SeriesDetailScreen screen
    property real pageHeight

    // What it shows; empty until it has the screen.
    readonly property string artwork: screen ? screen.artwork : ""
    readonly property string title: screen ? screen.title : ""
    readonly property string poster: screen ? screen.poster : ""
    readonly property string rating: screen ? screen.rating : ""
    readonly property string year: screen ? screen.year : ""
    readonly property string seasonCount: screen ? screen.seasonCount : ""
    readonly property string plot: screen ? screen.plot : ""
    readonly property string resumeLabel: screen ? screen.resumeLabel : ""
    readonly property string seriesId: screen ? screen.seriesId : ""
    readonly property var seasonChips: screen ? screen.seasonChips : []
    readonly property int selectedSeason: screen ? screen.selectedSeason : -1

    // Down from the buttons; from the chips up to the buttons, or down
    // into the episodes.
    signal down()
    signal up()
    signal intoEpisodes()

    width: ListView.view ? ListView.view.width : 0
    height: hero.height + (chips.visible ? chips.height + 24 : 0) + 12

    function takeButtons() {
        if (resumeButton.visible)
            resumeButton.forceActiveFocus()
        else
            library.forceActiveFocus()
    }
    // The episode list is made again for the new season and takes the
    // keys as it is; they stay on the chips.
    function chooseSeason(index) {
        header.screen.selectedSeason = index
        chipList.forceActiveFocus()
    }
    function takeChips() {
        chipList.currentIndex = header.selectedSeason
        chipList.forceActiveFocus()
    }

    Item {
        id: hero
        width: parent.width
        height: header.pageHeight * 0.55

        PosterImage {
            anchors.fill: parent
            url: header.artwork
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
            TapHandler { onTapped: header.screen.back() }
        }

        Column {
            x: 40
            anchors { bottom: parent.bottom; bottomMargin: 32 }
            width: Math.min(500, hero.width - 80)
            spacing: 12

            Text {
                objectName: "seriesTitle"
                width: parent.width
                text: header.title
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
                    visible: header.rating !== ""
                    Text { text: "★"; color: VlmColors.rating; font: AppTheme.bodyMedium }
                    Text { text: header.rating; color: VlmColors.rating; font: AppTheme.bodyMedium }
                }
                Text {
                    objectName: "seriesFacts"
                    text: header.year + (header.seasonCount !== "" ? (header.year !== "" ? " · " : "") + header.seasonCount : "")
                    visible: text !== ""
                    color: VlmColors.textSecondary
                    font: AppTheme.bodyMedium
                }
            }
            Text {
                width: parent.width
                visible: header.plot !== ""
                text: header.plot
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
                    visible: header.resumeLabel !== ""
                    text: header.resumeLabel
                    icon.source: "qrc:/icons/play.svg"
                    handler: () => header.screen.resume()
                    KeyNavigation.right: library
                    Keys.onDownPressed: header.down()
                }
                LibraryActionsView {
                    id: library
                    anchors.verticalCenter: parent.verticalCenter
                    itemId: header.seriesId
                    kind: Content.Series
                    name: header.title
                    imageUrl: header.poster
                    leftNeighbour: resumeButton.visible ? resumeButton : null
                    Keys.onDownPressed: header.down()
                }
            }
        }
    }

    Row {
        id: chips
        anchors { top: hero.bottom; topMargin: 12; left: parent.left; leftMargin: 40 }
        visible: header.seasonChips.length > 0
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
            model: header.seasonChips
            currentIndex: header.selectedSeason
            keyNavigationEnabled: false
            highlightRangeMode: ListView.ApplyRange
            preferredHighlightBegin: 40
            preferredHighlightEnd: width - 40
            delegate: Rectangle {
                id: chip
                required property int index
                required property string modelData
                readonly property bool chosen: index === header.selectedSeason
                objectName: "seasonChip" + index
                width: Math.max(40, label.implicitWidth + 28)
                height: 40
                radius: 20
                color: VlmColors.field
                AccentGradient {
                    anchors.fill: parent
                    radius: 20
                    opacity: chip.chosen ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                }
                FocusRing {
                    shown: chipList.activeFocus && chip.chosen
                    radius: 20 + gap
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
                TapHandler { onTapped: header.screen.selectedSeason = chip.index }
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Left && header.selectedSeason > 0) {
                    event.accepted = true
                    header.chooseSeason(header.selectedSeason - 1)
                } else if (event.key === Qt.Key_Right && header.selectedSeason < count - 1) {
                    event.accepted = true
                    header.chooseSeason(header.selectedSeason + 1)
                } else if (event.key === Qt.Key_Up) {
                    event.accepted = true
                    header.up()
                } else if (event.key === Qt.Key_Down || RemoteKeys.ok(event.key)) {
                    event.accepted = true
                    header.intoEpisodes()
                }
            }
        }
    }
}

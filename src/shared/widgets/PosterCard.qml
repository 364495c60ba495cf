pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A title in a poster grid: the poster (with a "SERIES" or "MOVIE" badge when
// the grid shows kinds) and the title under it. Grows a little under the
// mouse pointer; the grid's current card wears the focus ring.
Item {
    id: card

    required property string title
    required property string poster
    property bool isSeries: false
    property bool showsKind: false
    property bool focused: false

    signal open()

    scale: hover.hovered ? 1.05 : 1.0
    Behavior on scale { NumberAnimation { duration: 120 } }

    PosterImage {
        id: picture
        width: parent.width
        height: parent.height - 44
        radius: AppTheme.cardRadius
        url: card.poster
        decodeWidth: 340
        placeholderIcon: card.isSeries ? "tv" : "film"
        ring: card.focused ? 2 : 0

        Rectangle {
            x: 8
            y: 8
            z: 1
            visible: card.showsKind
            width: badge.implicitWidth + 12
            height: badge.implicitHeight + 4
            radius: 4
            color: card.isSeries ? VlmColors.accent : VlmColors.secondary
            opacity: 0.9
            Text {
                id: badge
                anchors.centerIn: parent
                text: card.isSeries ? "SERIES" : "MOVIE"
                font.pixelSize: 11
                font.bold: true
                font.letterSpacing: 0.6
                color: VlmColors.white
            }
        }
    }
    Text {
        anchors { top: picture.bottom; topMargin: 6; left: parent.left; right: parent.right }
        text: card.title
        font: AppTheme.bodySmall
        color: card.focused ? VlmColors.white : VlmColors.textSecondary
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: card.open() }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A titled row of poster cards with "See all →". Left/Right move along it,
// the focused card kept in view; OK opens it, held OK is the row's long press.
// A remote reaches "See all →" as the tile after the last card.
FocusScope {
    id: row

    property string title
    property var items: null // a ContentItemModel
    readonly property alias currentIndex: cards.currentIndex

    signal activated(int index)
    signal longPressed()
    signal seeAll()

    implicitHeight: header.height + cards.height

    RowHeader {
        id: header
        width: parent.width
        title: row.title
        showSeeAll: true
        onSeeAll: row.seeAll()
    }

    ListView {
        id: cards
        objectName: "cards"
        anchors.top: header.bottom
        width: parent.width
        height: 287
        focus: true
        orientation: ListView.Horizontal
        spacing: 16
        leftMargin: 24
        rightMargin: 24
        clip: true
        model: row.items
        // Items that arrive after the list is made start on the first one.
        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
        // The focused card stays in view, a little in from the edges.
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 24
        preferredHighlightEnd: width - 174
        highlightMoveDuration: 150
        boundsBehavior: Flickable.StopAtBounds
        delegate: ContentCard {
            required property int index
            required title
            required poster
            required rating
            required year
            objectName: "card" + index
            y: 14 // room for the focus zoom
            focus: ListView.isCurrentItem
            onTapped: {
                cards.currentIndex = index
                cards.forceActiveFocus()
                row.activated(index)
            }
            onLongPressed: row.longPressed()
        }
        // From its own file: a list cannot make a footer declared in a
        // bound file (Qt 6.4). The list owns the component, or the
        // JavaScript heap would collect it under the list.
        footer: Qt.createComponent("SeeAllTile.qml", Component.PreferSynchronous, cards)
        Keys.onPressed: event => {
            if (RemoteKeys.ok(event.key)) {
                ok.press(event)
            } else if (event.key === Qt.Key_Right && cards.currentIndex === cards.count - 1
                       && !event.isAutoRepeat) {
                event.accepted = true
                row.seeAllFooter.tile.forceActiveFocus()
                cards.positionViewAtEnd()
            }
        }
        Keys.onReleased: event => {
            if (RemoteKeys.ok(event.key))
                ok.release(event)
        }
    }

    readonly property SeeAllTile seeAllFooter: cards.footerItem as SeeAllTile
    Connections {
        target: row.seeAllFooter
        function onChosen() { row.seeAll() }
    }

    KeyHold {
        id: ok
        onShortPress: row.activated(cards.currentIndex)
        onLongPress: row.longPressed()
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Titles as a grid of poster cards: as many columns as cards of at most the
// theme's card width fit, 16 apart, 20 between rows. Arrows move, OK or a tap
// opens; Down from the row above a short last row lands on its last card. A
// fresh Left at the first column goes on to the sidebar, a fresh Up at the
// first row tells upFromTop(); a held key stops at the edge.
GridView {
    id: grid

    // The model's items carry `isSeries`: each card wears its kind.
    property bool showsKind: false
    // The cards' objectName before their index ("cell0").
    property string cellName: "cell"

    signal opened(int index)
    signal upFromTop()

    // Each cell holds its card and the gap after it, so that the last gap
    // makes up the right margin; whole pixels, so that the grid fits as many
    // columns as the keys count.
    readonly property real area: width - leftMargin - rightMargin
    readonly property int columns: Math.max(1, Math.ceil(area / (AppTheme.posterCardWidth + 16)))
    readonly property real cardWidth: Math.floor(area / columns) - 16

    function move(by) {
        grid.currentIndex = Math.max(0, Math.min(grid.count - 1, grid.currentIndex + by))
    }

    leftMargin: 20
    rightMargin: 4
    clip: true
    keyNavigationEnabled: false
    cellWidth: cardWidth + 16
    cellHeight: cardWidth / AppTheme.posterCardRatio + 20
    cacheBuffer: 600
    highlightRangeMode: GridView.ApplyRange
    preferredHighlightBegin: topMargin + 4
    preferredHighlightEnd: height - bottomMargin
    boundsBehavior: Flickable.StopAtBounds

    delegate: PosterCard {
        id: cell
        required property int index
        required property var model
        objectName: grid.cellName + index
        width: grid.cardWidth
        height: grid.cellHeight - 20
        isSeries: grid.showsKind && cell.model.isSeries === true
        showsKind: grid.showsKind
        focused: GridView.isCurrentItem && grid.activeFocus
        onOpen: {
            grid.currentIndex = cell.index
            grid.opened(cell.index)
        }
    }

    Keys.onPressed: event => {
        const column = grid.currentIndex % grid.columns
        const fresh = !event.isAutoRepeat
        if (RemoteKeys.ok(event.key)) {
            event.accepted = true
            if (fresh && grid.currentIndex >= 0)
                grid.opened(grid.currentIndex)
        } else if (event.key === Qt.Key_Left) {
            event.accepted = column > 0 || !fresh
            if (column > 0)
                grid.move(-1)
        } else if (event.key === Qt.Key_Right) {
            event.accepted = true
            if (column < grid.columns - 1)
                grid.move(1)
        } else if (event.key === Qt.Key_Up) {
            event.accepted = true
            if (grid.currentIndex >= grid.columns)
                grid.move(-grid.columns)
            else if (fresh)
                grid.upFromTop()
        } else if (event.key === Qt.Key_Down) {
            event.accepted = true
            if (Math.floor(grid.currentIndex / grid.columns) < Math.floor((grid.count - 1) / grid.columns))
                grid.move(grid.columns)
        }
    }
}

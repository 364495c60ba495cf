pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "/browse": a whole category as a poster grid. Arrows move in the grid, OK
// opens the title, Back returns.
ScreenPage {
    id: page

    required property BrowseScreen screen

    Component.onCompleted: {
        page.screen.open()
        page.forceActiveFocus()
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

    Item {
        id: topBar
        width: parent.width
        height: 64
        Rectangle {
            id: backButton
            objectName: "browseBack"
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: backHover.hovered ? VlmColors.card : "transparent"
            VlmIcon { anchors.centerIn: parent; size: 22; name: "back" }
            HoverHandler { id: backHover }
            TapHandler { onTapped: page.screen.back() }
        }
        Text {
            anchors { left: backButton.right; leftMargin: 12; right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            text: page.screen.title
            font.family: AppTheme.displayFamily
            font.pixelSize: 26
            font.bold: true
            color: VlmColors.white
            elide: Text.ElideRight
        }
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
        visible: !page.screen.loading && grid.count === 0
        Text {
            objectName: "browseEmpty"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.screen.failure !== "" ? page.screen.failure : "Nothing here"
            font: AppTheme.bodyLarge
            color: VlmColors.textMuted
        }
        VlmButton {
            id: retryButton
            objectName: "retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.screen.canRetry
            text: "Retry"
            // The page keeps the keys while the answer comes.
            handler: () => { page.forceActiveFocus(); page.screen.retry() }
        }
    }

    // A failed list offers Retry to the keys; a filled one, the grid.
    Connections {
        target: page.screen
        function onLoadingChanged() {
            if (page.screen.loading || !page.activeFocus)
                return
            if (retryButton.visible)
                retryButton.forceActiveFocus()
            else
                grid.forceActiveFocus()
        }
    }

    GridView {
        id: grid
        objectName: "browseGrid"
        // Cards at most 170 wide, 16 apart, 20 between rows, width to height
        // 0.62. Each cell holds its card and the gap after it, so the last
        // gap makes up the right margin; whole pixels, so that the grid fits
        // as many columns as the keys count.
        readonly property real area: width - leftMargin - rightMargin
        readonly property int columns: Math.max(1, Math.ceil(area / (170 + 16)))
        readonly property real cardWidth: Math.floor(area / columns) - 16
        anchors { top: topBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        leftMargin: 20
        rightMargin: 4
        topMargin: 20
        bottomMargin: 20
        focus: true
        clip: true
        model: page.screen.items
        // Items that arrive after the grid is made start on the first one.
        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
        cellWidth: cardWidth + 16
        cellHeight: cardWidth / 0.62 + 20
        cacheBuffer: 600
        highlightRangeMode: GridView.ApplyRange
        preferredHighlightBegin: 20
        preferredHighlightEnd: height - 20
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: cell
            required property int index
            required property string title
            required property string poster
            width: grid.cardWidth
            height: grid.cellHeight - 20
            objectName: "cell" + index
            PosterImage {
                id: picture
                width: parent.width
                height: parent.height - 44
                radius: AppTheme.cardRadius
                url: cell.poster
                decodeWidth: 340
                ring: cell.GridView.isCurrentItem && grid.activeFocus ? 2 : 0
                scale: ring > 0 ? 1.04 : 1.0
                Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
            Text {
                anchors { top: picture.bottom; topMargin: 6; left: parent.left; right: parent.right }
                text: cell.title
                font: AppTheme.bodySmall
                color: cell.GridView.isCurrentItem ? VlmColors.white : VlmColors.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            TapHandler {
                onTapped: {
                    grid.currentIndex = cell.index
                    page.screen.openItem(cell.index)
                }
            }
        }
        Keys.onPressed: event => {
            if (RemoteKeys.ok(event.key)) {
                event.accepted = true
                if (!event.isAutoRepeat)
                    page.screen.openItem(grid.currentIndex)
            }
        }
    }
}

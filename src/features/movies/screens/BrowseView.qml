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
            font.pixelSize: AppTheme.pageTitleSize
            font.bold: true
            color: VlmColors.white
            elide: Text.ElideRight
        }
    }

    PageSpinner { visible: page.screen.loading }
    PageFailure {
        id: failure
        objectName: "browseEmpty"
        visible: !page.screen.loading && grid.count === 0
        text: page.screen.failure !== "" ? page.screen.failure : "Nothing here"
        canRetry: page.screen.canRetry
        offersGoBack: false
        showsIcon: false
        // The page keeps the keys while the answer comes.
        onRetry: { page.forceActiveFocus(); page.screen.retry() }
    }

    // A failed list offers Retry to the keys; a filled one, the grid.
    Connections {
        target: page.screen
        function onLoadingChanged() {
            if (page.screen.loading || !page.activeFocus)
                return
            if (grid.count === 0)
                failure.takeKeys()
            else
                grid.forceActiveFocus()
        }
    }

    PosterGrid {
        id: grid
        objectName: "browseGrid"
        anchors { top: topBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        topMargin: 20
        bottomMargin: 20
        focus: true
        model: page.screen.items
        // Items that arrive after the grid is made start on the first one.
        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
        onOpened: index => page.screen.openItem(index)
    }
}

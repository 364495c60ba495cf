import QtQuick
import QtQuick.Controls
import Velmora

// "/live": the detail panel with the preview, the time ruler, the category
// sidebar and the guide rows. The remote's keys all go to the screen.
ScreenPage {
    id: page

    LiveTvScreen {
        id: screen
        objectName: "liveTvScreen"
        covered: page.covered
    }

    Component.onCompleted: {
        screen.open()
        page.forceActiveFocus()
    }
    Component.onDestruction: screen.close()

    Keys.onPressed: event => { event.accepted = screen.keyDown(event.key, event.isAutoRepeat) }
    Keys.onReleased: event => {
        if (!event.isAutoRepeat)
            event.accepted = screen.keyUp(event.key)
    }

    Connections {
        target: screen
        function onScrollToFocused() { guide.scrollToRow(screen.focusedIndex) }
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    // A tap anywhere gives the keys back to the screen.
    TapHandler {
        onTapped: page.forceActiveFocus()
    }

    VlmSpinner {
        anchors.centerIn: parent
        width: 36
        height: 36
        visible: screen.loading
    }

    Column {
        anchors.fill: parent
        visible: !screen.loading

        DetailPanel {
            id: detail
            width: parent.width
            height: 210
            screen: screen
            video: screen.fullscreen ? null : sharedVideo
        }
        TimelineHeader {
            width: parent.width
            height: 36
            screen: screen
            guideWidth: guide.width
            guideX: guide.x
        }
        Row {
            width: parent.width
            height: parent.height - 246

            CategorySidebar {
                id: sidebar
                width: 260
                height: parent.height
                visible: screen.sidebarOpen
                screen: screen
            }
            GuideList {
                id: guide
                width: parent.width - (sidebar.visible ? sidebar.width : 0)
                height: parent.height
                screen: screen
            }
        }
    }

    // One picture for the whole screen: it moves between the detail panel
    // and full screen, so the engine keeps a single render surface.
    VideoOutput {
        id: sharedVideo
        objectName: "previewVideo"
        engine: screen.engine
        parent: screen.fullscreen ? fullscreenView.videoArea : detail.videoArea
        anchors.fill: parent
        visible: screen.engine !== null && screen.channelCount > 0

        Loader {
            anchors.centerIn: parent
            scale: Math.min(1, parent.width / 360)
            active: screen.reconnectText !== ""
            sourceComponent: ReconnectBadge {
                objectName: "reconnectBadge"
                text: screen.reconnectText
            }
        }
    }

    FullscreenView {
        id: fullscreenView
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        visible: screen.fullscreen && !screen.covered
        screen: screen
    }

    Rectangle {
        objectName: "numberBox"
        anchors { top: parent.top; right: parent.right; margins: 24 }
        visible: screen.numberBuffer !== ""
        color: VlmColors.surface // opaque: what lies under it must not show through
        radius: AppTheme.cardRadius
        border.width: 1
        border.color: VlmColors.accent
        implicitWidth: numberText.implicitWidth + 40
        implicitHeight: numberText.implicitHeight + 16
        z: 10
        Text {
            id: numberText
            anchors.centerIn: parent
            text: screen.numberBuffer
            font.family: AppTheme.displayFamily
            font.pixelSize: 56
            font.bold: true
            color: VlmColors.white
        }
    }

    // Qt.callLater, by a name the QML linter of Qt 6.4 takes for a function.
    function later(action) {
        const callLater = Qt.callLater
        callLater(action)
    }

    // The keys come back to the screen when a menu or dialog closes, unless
    // what it opened (the PIN prompt, the reorder dialog) has them now.
    function takeKeysBack() {
        for (let item = page.Window.activeFocusItem; item; item = item.parent) {
            if (item === Overlay.overlay)
                return
        }
        page.forceActiveFocus()
    }
    ChannelMenuSheet {
        screen: screen
        onClosed: later(page.takeKeysBack)
    }
    ReorderDialog {
        screen: screen
        onClosed: later(page.takeKeysBack)
    }
}

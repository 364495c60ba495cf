import QtQuick
import QtQuick.Controls
import Velmora

// "/live": the detail panel with the preview, the time ruler, the category
// sidebar and the guide rows. The remote's keys all go to the screen.
ScreenPage {
    id: page

    required property LiveTvScreen screen

    Component.onCompleted: {
        page.screen.open()
        page.forceActiveFocus()
    }
    Component.onDestruction: page.screen.close()

    Keys.onPressed: event => { event.accepted = page.screen.keyDown(event.key, event.isAutoRepeat) }
    Keys.onReleased: event => {
        if (!event.isAutoRepeat)
            event.accepted = page.screen.keyUp(event.key)
    }

    Connections {
        target: page.screen
        function onScrollToFocused() { guide.scrollToRow(page.screen.focusedIndex) }
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    // A tap anywhere gives the keys back to the screen.
    TapHandler {
        onTapped: page.forceActiveFocus()
    }

    PageSpinner { visible: page.screen.loading }

    Column {
        anchors.fill: parent
        visible: !page.screen.loading

        DetailPanel {
            id: detail
            width: parent.width
            height: 210
            screen: page.screen
            video: page.screen.fullscreen ? null : sharedVideo
        }
        TimelineHeader {
            width: parent.width
            height: 36
            screen: page.screen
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
                visible: page.screen.sidebarOpen
                screen: page.screen
            }
            GuideList {
                id: guide
                width: parent.width - (sidebar.visible ? sidebar.width : 0)
                height: parent.height
                screen: page.screen
            }
        }
    }

    // One picture for the whole screen: it moves between the detail panel
    // and full screen, so the engine keeps a single render surface.
    VideoOutput {
        id: sharedVideo
        objectName: "previewVideo"
        engine: page.screen.engine
        parent: page.screen.fullscreen ? fullscreenView.videoArea : detail.videoArea
        anchors.fill: parent
        visible: page.screen.engine !== null && page.screen.channelCount > 0

        Loader {
            id: reconnectBadge
            anchors.centerIn: parent
            scale: Math.min(1, parent.width / 360)
            active: page.screen.reconnectText !== ""
            sourceComponent: ReconnectBadge { objectName: "reconnectBadge" }
        }
        RecordingBadge {
            objectName: "recordingBadge"
            anchors { top: parent.top; right: parent.right; margins: page.screen.fullscreen ? 24 : 8 }
            z: 3
            compact: !page.screen.fullscreen
            text: page.screen.recordingText
        }
        // What the badge takes from outside (the linter cannot follow a Loader's
        // component to this file's ids).
        Binding {
            target: reconnectBadge.item
            property: "text"
            value: page.screen.reconnectText
            when: reconnectBadge.item !== null
        }
    }

    FullscreenView {
        id: fullscreenView
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        visible: page.screen.fullscreen && !page.screen.covered
        screen: page.screen
    }

    Rectangle {
        objectName: "numberBox"
        anchors { top: parent.top; right: parent.right; margins: 24 }
        visible: page.screen.numberBuffer !== ""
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
            text: page.screen.numberBuffer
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
        screen: page.screen
        onClosed: page.later(page.takeKeysBack)
    }
    ReorderDialog {
        screen: page.screen
        onClosed: page.later(page.takeKeysBack)
    }
}

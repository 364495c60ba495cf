import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Velmora

// "/player": the picture with the overlays drawn over it, back to front.
ScreenPage {
    id: page

    PlayerScreen {
        id: screen
        objectName: "playerScreen"
        args: page.args
    }
    // The view is the one focus target; every key goes to the screen.
    Keys.onPressed: event => { event.accepted = screen.handleKey(event.key, event.isAutoRepeat) }

    Component.onCompleted: {
        screen.open(Window.window)
        page.forceActiveFocus()
    }
    Component.onDestruction: screen.close()

    Connections {
        target: screen
        function onLeaveRequested() { AppRouter.back() }
        function onReplaceRequested(location) { AppRouter.replace(location) }
        function onSubtitleMenuRequested() { subtitleDialog.open() }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VideoOutput {
        objectName: "video"
        anchors.fill: parent
        engine: screen.engine
        fit: screen.fit
        smooth: true
    }

    // A tap or a mouse move anywhere brings the overlay back; the hidden
    // controls take no pointer, so a move over where they were counts too.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: screen.resetHideTimer()
        onPositionChanged: screen.resetHideTimer()
    }
    HoverHandler {
        // The scene repeats hover updates for a pointer at rest: only a real
        // move counts, or the overlay would never fade.
        property point last
        onPointChanged: {
            const at = point.position
            if (!hovered || (at.x === last.x && at.y === last.y))
                return
            last = at
            screen.resetHideTimer()
        }
    }

    VlmSpinner {
        objectName: "bufferingSpinner"
        anchors.centerIn: parent
        visible: screen.buffering && screen.error === "" && screen.reconnectText === ""
    }

    // Made only while a stream is being brought back.
    Loader {
        anchors.centerIn: parent
        active: screen.error === "" && screen.reconnectText !== ""
        sourceComponent: ReconnectBadge {
            objectName: "reconnectBadge"
            text: screen.reconnectText
        }
    }

    PlayerControls {
        id: controls
        objectName: "controls"
        anchors.fill: parent
        screen: screen
        opacity: screen.controlsVisible ? 1 : 0
        // Hidden controls keep their place, but the first tap only shows them.
        enabled: screen.controlsVisible
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
    Binding {
        target: screen
        property: "overlayHeld"
        value: controls.holding
    }

    // With the overlay gone, a paused picture still says so.
    Rectangle {
        objectName: "pausedBadge"
        anchors { left: parent.left; top: parent.top; margins: 24 }
        visible: !screen.controlsVisible && !screen.playing && !screen.buffering
                 && screen.error === "" && screen.reconnectText === ""
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.75)
        implicitWidth: pausedRow.implicitWidth + 36
        implicitHeight: 52
        Row {
            id: pausedRow
            anchors.centerIn: parent
            spacing: 8
            VlmIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "pause"
                size: 26
                color: VlmColors.white
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Paused"
                font: AppTheme.titleLarge
                color: VlmColors.white
            }
        }
    }

    // The volume level for a moment after Up or Down.
    Rectangle {
        objectName: "volumeLevel"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 32 }
        visible: screen.volumeShown
        radius: AppTheme.cardRadius
        color: Qt.rgba(0, 0, 0, 0.65)
        implicitWidth: 64
        implicitHeight: 220
        Column {
            anchors.centerIn: parent
            spacing: 10
            VlmIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: screen.volume > 0 ? "volume_up" : "volume_off"
                size: 22
                color: VlmColors.white
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 6
                height: 130
                radius: 3
                color: Qt.rgba(1, 1, 1, 0.25)
                AccentGradient {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.height * screen.volume
                    radius: 3
                }
            }
            Text {
                objectName: "volumeText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Math.round(screen.volume * 100) + "%"
                font: AppTheme.labelLarge
                color: VlmColors.white
            }
        }
    }

    Rectangle {
        objectName: "aspectMessage"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -90
        visible: screen.aspectMessage !== ""
        radius: AppTheme.fieldRadius
        color: Qt.rgba(0, 0, 0, 0.7)
        implicitWidth: aspectText.implicitWidth + 32
        implicitHeight: aspectText.implicitHeight + 16
        Text {
            id: aspectText
            anchors.centerIn: parent
            text: screen.aspectMessage
            font: AppTheme.titleMedium
            color: VlmColors.white
        }
    }

    UpNextCard {
        objectName: "upNextCard"
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 24; bottomMargin: 110 }
        visible: screen.showUpNext
        onActivated: screen.goNextEpisode()
    }

    VlmButton {
        objectName: "skipIntroButton"
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 24; bottomMargin: 110 }
        visible: screen.canSkipIntro
        focusPolicy: Qt.NoFocus
        text: "Skip Intro"
        icon.source: "qrc:/icons/fast_forward.svg"
        handler: () => screen.skipIntro()
    }

    PlayerErrorOverlay {
        objectName: "errorOverlay"
        anchors.fill: parent
        message: screen.error
        visible: screen.error !== ""
        onRetry: {
            screen.retry()
            page.forceActiveFocus()
        }
        onBack: screen.leave()
    }

    SubtitleSheetView {
        id: subtitleDialog
        screen: screen
        onClosed: page.forceActiveFocus()
    }
}

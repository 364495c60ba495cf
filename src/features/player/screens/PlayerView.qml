import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Velmora

// "/player": the picture with the overlays drawn over it, back to front.
ScreenPage {
    id: page

    required property PlayerScreen screen
    // The view is the one focus target; every key goes to the screen.
    Keys.onPressed: event => { event.accepted = page.screen.handleKey(event.key, event.isAutoRepeat) }

    Component.onCompleted: {
        page.screen.open(Window.window)
        page.forceActiveFocus()
    }
    Component.onDestruction: page.screen.close()

    Connections {
        target: page.screen
        function onSubtitleMenuRequested() { subtitleDialog.open() }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VideoOutput {
        objectName: "video"
        anchors.fill: parent
        engine: page.screen.engine
        fit: page.screen.fit
        smooth: true
    }

    // A tap or a mouse move anywhere brings the overlay back; the hidden
    // controls take no pointer, so a move over where they were counts too.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: page.screen.resetHideTimer()
        onPositionChanged: page.screen.resetHideTimer()
        // The wheel over the picture sets the volume, a notch a step.
        onWheel: wheel => {
            if (wheel.angleDelta.y !== 0)
                page.screen.changeVolume(wheel.angleDelta.y > 0 ? 5 : -5)
        }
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
            controls.pointerMoved = true
            page.screen.resetHideTimer()
        }
    }

    VlmSpinner {
        objectName: "bufferingSpinner"
        anchors.centerIn: parent
        visible: page.screen.buffering && page.screen.error === "" && page.screen.reconnectText === ""
    }

    // Made only while a stream is being brought back.
    Loader {
        id: reconnectBadge
        anchors.centerIn: parent
        active: page.screen.error === "" && page.screen.reconnectText !== ""
        sourceComponent: ReconnectBadge { objectName: "reconnectBadge" }
    }
    // What the badge takes from outside (the linter cannot follow a Loader's
    // component to this file's ids).
    Binding {
        target: reconnectBadge.item
        property: "text"
        value: page.screen.reconnectText
        when: reconnectBadge.item !== null
    }

    PlayerControls {
        id: controls
        objectName: "controls"
        anchors.fill: parent
        screen: page.screen
        opacity: page.screen.controlsVisible ? 1 : 0
        // Hidden controls keep their place, but the first tap only shows them.
        enabled: page.screen.controlsVisible
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
    Binding {
        target: page.screen
        property: "overlayHeld"
        value: controls.holding
    }

    // With the overlay gone, a paused picture still says so.
    Rectangle {
        objectName: "pausedBadge"
        anchors { left: parent.left; top: parent.top; margins: 24 }
        visible: !page.screen.controlsVisible && !page.screen.playing && !page.screen.buffering
                 && page.screen.error === "" && page.screen.reconnectText === ""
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
        visible: page.screen.volumeShown
        radius: AppTheme.cardRadius
        color: Qt.rgba(0, 0, 0, 0.65)
        implicitWidth: 64
        implicitHeight: 220
        Column {
            anchors.centerIn: parent
            spacing: 10
            VlmIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: page.screen.volume > 0 ? "volume_up" : "volume_off"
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
                    height: parent.height * page.screen.volume
                    radius: 3
                }
            }
            Text {
                objectName: "volumeText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Math.round(page.screen.volume * 100) + "%"
                font: AppTheme.labelLarge
                color: VlmColors.white
            }
        }
    }

    Rectangle {
        objectName: "aspectMessage"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -90
        visible: page.screen.aspectMessage !== ""
        radius: AppTheme.fieldRadius
        color: Qt.rgba(0, 0, 0, 0.7)
        implicitWidth: aspectText.implicitWidth + 32
        implicitHeight: aspectText.implicitHeight + 16
        Text {
            id: aspectText
            anchors.centerIn: parent
            text: page.screen.aspectMessage
            font: AppTheme.titleMedium
            color: VlmColors.white
        }
    }

    UpNextCard {
        id: upNext
        objectName: "upNextCard"
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 24; bottomMargin: 110 }
        visible: page.screen.showUpNext
        // OK takes it while the keys are on the picture.
        remoteFocus: !page.screen.controlRow.active
        onActivated: page.screen.goNextEpisode()
    }

    VlmButton {
        id: skipIntro
        objectName: "skipIntroButton"
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 24; bottomMargin: 110 }
        visible: page.screen.canSkipIntro
        focusPolicy: Qt.NoFocus
        // OK takes it while the keys are on the picture.
        remoteFocus: !page.screen.controlRow.active
        text: "Skip Intro"
        icon.source: "qrc:/icons/fast_forward.svg"
        handler: () => page.screen.skipIntro()
    }

    // Which key takes what is offered, as a television names it.
    KeyCap {
        objectName: "okKeyCap"
        anchors {
            right: page.screen.canSkipIntro ? skipIntro.left : upNext.left
            rightMargin: 12
            verticalCenter: skipIntro.verticalCenter
        }
        visible: (page.screen.canSkipIntro || page.screen.showUpNext) && !page.screen.controlRow.active
        text: "OK"
    }

    PlayerErrorOverlay {
        objectName: "errorOverlay"
        anchors.fill: parent
        message: page.screen.error
        visible: page.screen.error !== ""
        onRetry: {
            page.screen.retry()
            page.forceActiveFocus()
        }
        onBack: page.screen.leave()
    }

    SubtitleSheetView {
        id: subtitleDialog
        screen: page.screen
        onClosed: page.forceActiveFocus()
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The control overlay: shade, top bar, centre buttons and bottom bar.
Item {
    id: overlay

    property PlayerScreen screen: null
    readonly property bool live: screen?.isLive ?? true
    readonly property int remoteFocus: screen?.controlRow.focused ?? PlayerControlRow.None
    readonly property string currentAudioId: screen?.currentAudioId ?? ""
    // The pointer moved since the controls last showed: only then does its
    // resting on them hold the overlay (an unmoved pointer may rest there
    // from the start, where the X server puts it).
    property bool pointerMoved: false
    Connections {
        target: overlay.screen
        function onControlsVisibleChanged() {
            if (!overlay.screen.controlsVisible)
                overlay.pointerMoved = false
        }
        // OK on a control with a menu: the menu opens with the keys in it,
        // on the entry in use.
        function onControlMenuRequested(control) {
            if (control === PlayerControlRow.Audio)
                audioMenu.openByKeys(audioButton)
            else if (control === PlayerControlRow.Sleep)
                sleepMenu.openByKeys(sleepButton)
            else if (control === PlayerControlRow.Speed)
                speedButton.openByKeys()
        }
    }
    // A menu open or the seek bar held: the overlay must not fade meanwhile.
    // So does the pointer resting on the controls.
    readonly property bool holding: audioMenu.visible || sleepMenu.visible || speedButton.menuOpen
                                    || seekBar.pressed
                                    || (pointerMoved && (topHover.hovered || centreHover.hovered
                                                         || bottomHover.hovered))

    // Dark at the top and bottom edges, clear between 20 % and 70 % of the height.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.78) }
            GradientStop { position: 0.2; color: "transparent" }
            GradientStop { position: 0.7; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.85) }
        }
    }

    RowLayout {
        id: topBar
        objectName: "topBar"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        spacing: 8
        HoverHandler { id: topHover }

        ControlButton {
            objectName: "backButton"
            iconName: "back"
            tooltip: "Back"
            remoteFocus: overlay.remoteFocus === PlayerControlRow.Back
            onClicked: overlay.screen?.leave()
        }

        Text {
            objectName: "title"
            Layout.fillWidth: true
            Layout.leftMargin: 6
            text: overlay.screen?.title ?? ""
            font: AppTheme.titleLarge
            color: VlmColors.white
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Rectangle {
            objectName: "liveBadge"
            visible: overlay.live
            radius: 4
            // Red at the broadcast; grey when paused or behind it.
            color: liveText.text === "● LIVE" ? VlmColors.error : Qt.rgba(1, 1, 1, 0.22)
            implicitWidth: liveText.implicitWidth + 16
            implicitHeight: liveText.implicitHeight + 6
            Text {
                id: liveText
                anchors.centerIn: parent
                objectName: "liveBadgeText"
                text: overlay.screen?.liveBadge ?? "● LIVE"
                font: AppTheme.labelLarge
                color: VlmColors.white
            }
        }

        ControlButton {
            objectName: "subtitlesButton"
            visible: !overlay.live
            iconName: "subtitles"
            tooltip: "Subtitles"
            remoteFocus: overlay.remoteFocus === PlayerControlRow.Subtitles
            iconColor: {
                const id = overlay.screen?.currentSubtitleId ?? ""
                return id !== "" && id !== "no" ? VlmColors.accent : VlmColors.white
            }
            onClicked: overlay.screen.openSubtitleMenu()
        }

        ControlButton {
            id: audioButton
            objectName: "audioButton"
            visible: (overlay.screen?.streamAudioTracks.length ?? 0) > 1
            iconName: "audio"
            tooltip: "Audio"
            remoteFocus: overlay.remoteFocus === PlayerControlRow.Audio
            menuOpen: audioMenu.visible
            onClicked: {
                overlay.screen.resetHideTimer()
                audioMenu.popup(audioButton, 0, audioButton.height)
            }
            TrackMenu {
                id: audioMenu
                entries: (overlay.screen?.streamAudioTracks ?? []).map(track => ({
                    label: overlay.screen.audioLabel(track),
                    value: track.id
                }))
                current: overlay.currentAudioId
                onChosen: value => overlay.screen.selectAudio(value)
            }
        }

        ControlButton {
            objectName: "aspectButton"
            iconName: "aspect"
            tooltip: "Aspect ratio"
            remoteFocus: overlay.remoteFocus === PlayerControlRow.Aspect
            onClicked: overlay.screen.cycleAspect()
        }

        ControlButton {
            id: sleepButton
            objectName: "sleepButton"
            iconName: "bedtime"
            tooltip: "Sleep timer"
            remoteFocus: overlay.remoteFocus === PlayerControlRow.Sleep
            menuOpen: sleepMenu.visible
            iconColor: (overlay.screen?.sleepMinutes ?? 0) > 0 ? VlmColors.accent : VlmColors.white
            onClicked: {
                overlay.screen.resetHideTimer()
                sleepMenu.popup(sleepButton, 0, sleepButton.height)
            }
            TrackMenu {
                id: sleepMenu
                entries: (overlay.screen?.sleepTimes ?? []).map(minutes => ({
                    label: overlay.screen.sleepLabel(minutes),
                    value: minutes
                }))
                current: overlay.screen?.sleepMinutes ?? 0
                onChosen: value => overlay.screen.setSleep(value)
            }
        }

        SpeedButton {
            id: speedButton
            objectName: "speedButton"
            remoteFocus: overlay.remoteFocus === PlayerControlRow.Speed
            speed: overlay.screen?.speed ?? 1.0
            speeds: overlay.screen?.speeds ?? []
            labelOf: rate => overlay.screen?.speedText(rate) ?? ""
            onSpeedChosen: rate => overlay.screen.setSpeed(rate)
        }

        ControlButton {
            objectName: "muteButton"
            remoteFocus: overlay.remoteFocus === PlayerControlRow.Mute
            iconName: overlay.screen?.muted ? "volume_off" : "volume_up"
            tooltip: overlay.screen?.muted ? "Unmute" : "Mute"
            onClicked: overlay.screen.toggleMute()
        }
    }

    Row {
        objectName: "centreControls"
        anchors.centerIn: parent
        spacing: 40
        HoverHandler { id: centreHover }

        ControlButton {
            objectName: "replayButton"
            anchors.verticalCenter: parent.verticalCenter
            size: 48
            iconName: "replay10"
            onClicked: overlay.screen.seekRelative(-10)
        }
        ControlButton {
            objectName: "playPauseButton"
            anchors.verticalCenter: parent.verticalCenter
            size: 72
            gradient: true
            glowBlur: 20
            iconName: overlay.screen?.playing ? "pause" : "play"
            onClicked: overlay.screen.togglePlayPause()
        }
        ControlButton {
            objectName: "forwardButton"
            anchors.verticalCenter: parent.verticalCenter
            size: 48
            iconName: "forward10"
            onClicked: overlay.screen.seekRelative(10)
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        spacing: 8
        HoverHandler { id: bottomHover }

        RowLayout {
            objectName: "seekRow"
            visible: !overlay.live && (overlay.screen?.duration ?? 0) > 0
            spacing: 14

            Text {
                objectName: "positionText"
                // While the handle is dragged: where letting go will seek.
                text: overlay.screen?.formatDuration(seekBar.pressed ? seekBar.value / 1000
                                                                     : overlay.screen.position) ?? ""
                font: AppTheme.bodyMedium
                color: VlmColors.white
            }
            SeekBar {
                id: seekBar
                objectName: "seekBar"
                Layout.fillWidth: true
                screen: overlay.screen
            }
            Text {
                text: overlay.screen?.formatDuration(overlay.screen.duration) ?? ""
                font: AppTheme.bodyMedium
                color: VlmColors.white
            }
        }

        Row {
            spacing: 8
            VlmIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                name: overlay.live ? "tv" : overlay.screen?.isCatchup ? "history"
                    : overlay.screen?.isRecording ? "record" : "film"
                color: VlmColors.textSecondary
            }
            Text {
                objectName: "streamKind"
                anchors.verticalCenter: parent.verticalCenter
                text: overlay.live ? "Live Stream" : overlay.screen?.isCatchup ? "Catch-up"
                    : overlay.screen?.isRecording ? "Recording" : "VOD"
                font: AppTheme.bodySmall
                color: VlmColors.textSecondary
            }
        }
    }
}

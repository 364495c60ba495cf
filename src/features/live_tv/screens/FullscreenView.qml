pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The focused channel over the whole window, with a caption for 4 seconds
// after it opens, after a tap and after each change of channel. The caption's
// Record control is reached with Right (and stays while it has the keys).
Rectangle {
    id: view

    property LiveTvScreen screen: null
    readonly property alias videoArea: videoArea
    readonly property var detail: screen ? screen.detail : ({})
    property bool infoShown: false
    readonly property bool infoVisible: infoShown || (screen?.recordFocused ?? false)
    readonly property string shownChannel: screen && screen.fullscreen ? detail.channelId ?? "" : ""

    function bump() {
        infoShown = true
        infoTimer.restart()
    }

    color: "black"
    onVisibleChanged: if (visible) bump(); else infoTimer.stop()
    onShownChannelChanged: if (visible) bump()

    Item {
        id: videoArea
        anchors.fill: parent
    }

    // The channel does not play: why, with Retry (OK) and Back. The keys
    // stay with the screen, so Up and Down still change channel.
    Column {
        objectName: "fullscreenError"
        anchors.centerIn: parent
        spacing: 20
        visible: (view.screen?.playError ?? "") !== ""
        z: 2
        VlmIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error"
            size: 56
            color: VlmColors.error
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.screen?.playError ?? ""
            font: AppTheme.titleLarge
            color: VlmColors.white
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            VlmButton {
                objectName: "fullscreenRetry"
                focusPolicy: Qt.NoFocus
                text: "Retry"
                icon.source: "qrc:/icons/refresh.svg"
                handler: () => view.screen.retryPlay()
            }
            VlmButton {
                focusPolicy: Qt.NoFocus
                outlined: true
                text: "Back"
                icon.source: "qrc:/icons/back.svg"
                handler: () => view.screen.exitFullscreen()
            }
        }
    }

    Timer {
        id: infoTimer
        interval: 4000
        onTriggered: view.infoShown = false
    }

    // Takes every click that lands on the picture: a tap handler alone would
    // let it through to the guide rows under the overlay. A pointer that moves
    // brings the caption and its Back button too; the scene repeats hover
    // updates for a pointer at rest, so only a real move counts.
    MouseArea {
        objectName: "fullscreenClicks"
        property point last
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onPositionChanged: mouse => {
            if (mouse.x === last.x && mouse.y === last.y)
                return
            last = Qt.point(mouse.x, mouse.y)
            view.bump()
        }
        onPressed: mouse => last = Qt.point(mouse.x, mouse.y)
        onClicked: view.bump()
        onDoubleClicked: view.screen.exitFullscreen()
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 180
        visible: view.infoVisible
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
        }
        Column {
            anchors { left: parent.left; bottom: parent.bottom; margins: 32 }
            spacing: 6
            Text {
                objectName: "fullscreenChannel"
                text: view.detail.channelName ?? ""
                font: AppTheme.headlineMedium
                color: VlmColors.white
            }
            Text {
                visible: view.detail.hasProgramme ?? false
                text: view.detail.title ?? ""
                font: AppTheme.bodyLarge
                color: VlmColors.textSecondary
            }
        }
        VlmButton {
            objectName: "fullscreenRecord"
            readonly property bool recording: (view.screen?.recordingText ?? "") !== ""
            anchors { right: parent.right; bottom: parent.bottom; margins: 32 }
            focusPolicy: Qt.NoFocus
            outlined: !(view.screen?.recordFocused ?? false)
            remoteFocus: view.screen?.recordFocused ?? false
            icon.source: recording ? "qrc:/icons/stop.svg" : "qrc:/icons/record.svg"
            text: recording ? "Stop recording" : "Record"
            handler: () => view.screen.toggleRecordingFocused()
        }
    }

    // Keeps the Back button readable over a bright picture.
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 120
        visible: view.infoVisible
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    VlmButton {
        objectName: "fullscreenBack"
        anchors { left: parent.left; top: parent.top; margins: 24 }
        visible: view.infoVisible
        focusPolicy: Qt.NoFocus
        outlined: true
        icon.source: "qrc:/icons/back.svg"
        text: "Back"
        handler: () => view.screen.exitFullscreen()
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// The root application object: the window, the dark theme and the router's pages.
ApplicationWindow {
    id: window

    title: "Velmora TV"
    width: 1280
    height: 720
    minimumWidth: 480
    minimumHeight: 360
    // Shown by the start-up once it is placed where the user left it.
    visible: false
    color: VlmColors.background
    font.family: AppTheme.defaultFamily
    font.pixelSize: 14

    palette {
        window: VlmColors.background
        windowText: VlmColors.white
        base: VlmColors.field
        text: VlmColors.white
        button: VlmColors.accent
        buttonText: VlmColors.white
        highlight: VlmColors.accent
        highlightedText: VlmColors.white
        placeholderText: VlmColors.textMuted
        toolTipBase: VlmColors.surface
        toolTipText: VlmColors.white
        // What the stock controls (the file chooser) draw their bars and frames in.
        alternateBase: VlmColors.surface
        light: VlmColors.card
        midlight: VlmColors.card
        mid: VlmColors.field
        dark: VlmColors.surface
        shadow: VlmColors.scrim
        brightText: VlmColors.white
    }

    Behavior on color {
        ColorAnimation { duration: AppTheme.themeChangeMs }
    }

    PageStackView {
        id: pageStack
        anchors.fill: parent
        focus: true
        pages: AppRouter.pages
    }

    // Messages at the bottom, over every page, full-screen video included.
    NoticeHost {
        parent: Overlay.overlay
        anchors.fill: parent
        z: 100
        overVideo: AppRouter.location.startsWith("/player")
        onKeysLost: pageStack.forceActiveFocus()
    }

    // F11 fills the screen, or gives the window back.
    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: WindowPlacement.toggleFullScreen()
    }

    // Closing while something records asks first: stopping closes the
    // recordings' files whole, and what was recorded is kept.
    property bool quitConfirmed: false
    onClosing: close => {
        if (RecordingState.active && !window.quitConfirmed) {
            close.accepted = false
            quitDialog.open()
        }
    }
    VlmDialog {
        id: quitDialog
        objectName: "quitDialog"
        title: "Quit Velmora TV?"
        onOpened: keepRecording.forceActiveFocus()
        onClosed: pageStack.forceActiveFocus()
        contentItem: Column {
            spacing: 20
            Text {
                width: 420
                text: RecordingState.activeText + " Quitting stops it; what was recorded is kept in the Library."
                wrapMode: Text.Wrap
                font: AppTheme.bodyLarge
                color: VlmColors.textSecondary
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                VlmButton {
                    id: keepRecording
                    objectName: "keepRecording"
                    outlined: true
                    text: "Keep recording"
                    handler: () => quitDialog.close()
                    KeyNavigation.right: stopAndQuit
                }
                VlmButton {
                    id: stopAndQuit
                    objectName: "stopAndQuit"
                    text: "Stop and quit"
                    handler: () => {
                        RecordingState.stopAll()
                        window.quitConfirmed = true
                        window.close()
                    }
                    KeyNavigation.left: keepRecording
                }
            }
        }
    }

    // The parental PIN prompt, over every screen.
    PinPromptHost {
        anchors.fill: parent
    }
}

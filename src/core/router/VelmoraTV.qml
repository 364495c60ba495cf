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

    // The parental PIN prompt, over every screen.
    PinPromptHost {
        anchors.fill: parent
    }
}

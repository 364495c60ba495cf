pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// What a page shows in the middle when it has nothing to show: why (a
// failure, "Movie not found", "Nothing here"), Retry when asking again may
// help, and "Go Back" where the page has no other way back on the screen.
// Up/Down move between the buttons.
Column {
    id: failure

    property string text
    property bool canRetry: false
    property bool offersGoBack: true
    property bool showsIcon: true

    signal retry()
    signal goBack()

    // The keys to Retry when it shows, else to "Go Back".
    function takeKeys() {
        if (retryButton.visible)
            retryButton.forceActiveFocus()
        else if (goBackButton.visible)
            goBackButton.forceActiveFocus()
    }

    anchors.centerIn: parent
    spacing: 16

    VlmIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: failure.showsIcon
        size: 48
        name: "error"
        color: VlmColors.error
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        objectName: "failureText"
        text: failure.text
        font: failure.showsIcon ? AppTheme.titleLarge : AppTheme.bodyLarge
        color: failure.showsIcon ? VlmColors.white : VlmColors.textMuted
    }
    VlmButton {
        id: retryButton
        objectName: "retry"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: failure.canRetry
        text: "Retry"
        handler: () => failure.retry()
        KeyNavigation.down: goBackButton.visible ? goBackButton : null
    }
    VlmButton {
        id: goBackButton
        objectName: "goBack"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: failure.offersGoBack
        text: "Go Back"
        KeyNavigation.up: retryButton.visible ? retryButton : null
        handler: () => failure.goBack()
    }
}

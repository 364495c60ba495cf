pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Shown for a path that matches no route.
ScreenPage {
    id: page

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Page not found"
            font: AppTheme.headlineLarge
            color: VlmColors.white
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.location
            font: AppTheme.bodyMedium
            color: VlmColors.textSecondary
        }
        VlmButton {
            id: backButton
            objectName: "backButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppRouter.canPop() ? "Go back" : "Go to start"
            focus: true
            handler: () => AppRouter.canPop() ? AppRouter.back() : AppRouter.go("/login")
        }
    }
}

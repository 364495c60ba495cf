pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Stands for a route whose screen is not built yet: shows the route's name.
ScreenPage {
    id: page

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    Column {
        anchors.centerIn: parent
        spacing: 8

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            objectName: "routeName"
            text: page.routeName
            font: AppTheme.headlineLarge
            color: VlmColors.white
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.location
            font: AppTheme.bodyMedium
            color: VlmColors.textSecondary
        }
    }
}

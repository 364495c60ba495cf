pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The settings page's heading, made by the list of tiles as its header.
Item {
    width: ListView.view ? ListView.view.width : 0
    height: 112
    Rectangle {
        id: bar
        y: 44
        width: 4
        height: 28
        radius: 2
        AccentGradient { anchors.fill: parent; radius: 2 }
    }
    Text {
        anchors { left: bar.right; leftMargin: 12; verticalCenter: bar.verticalCenter }
        text: "SETTINGS"
        font.family: AppTheme.displayFamily
        font.pixelSize: AppTheme.pageTitleSize
        font.bold: true
        font.letterSpacing: 2
        color: VlmColors.white
    }
}

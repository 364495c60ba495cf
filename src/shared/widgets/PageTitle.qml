pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A page's title: the accent bar and the name in capitals ("SETTINGS").
Row {
    id: title

    property string text

    spacing: 12

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 4
        height: AppTheme.pageTitleSize
        radius: 2
        AccentGradient { anchors.fill: parent; radius: 2 }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: title.text.toUpperCase()
        font.family: AppTheme.displayFamily
        font.pixelSize: AppTheme.pageTitleSize
        font.bold: true
        font.letterSpacing: 2
        color: VlmColors.white
    }
}

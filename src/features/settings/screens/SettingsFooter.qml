pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The product's mark and version under the settings, made by the list of
// tiles as its footer.
Column {
    id: footer

    property string version

    width: ListView.view ? ListView.view.width : 0
    topPadding: 40
    bottomPadding: 48
    spacing: 10
    AccentGradient {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48
        height: 48
        radius: 12
        Text {
            anchors.centerIn: parent
            text: "▶"
            font.pixelSize: 24
            color: VlmColors.white
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Velmora TV"
        font.family: AppTheme.displayFamily
        font.pixelSize: 16
        font.bold: true
        font.letterSpacing: 2
        color: VlmColors.white
    }
    Text {
        objectName: "settingsVersion"
        anchors.horizontalCenter: parent.horizontalCenter
        text: footer.version
        font.pixelSize: 12
        color: VlmColors.textMuted
    }
}

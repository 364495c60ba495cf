pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The square logo tile: the accent gradient with the logo symbol.
Item {
    id: tile

    property real size: 84

    implicitWidth: size
    implicitHeight: size

    AccentGradient {
        anchors.fill: parent
        radius: tile.size * 0.24
    }
    Text {
        anchors.centerIn: parent
        text: "V"
        font.family: AppTheme.displayFamily
        font.pixelSize: tile.size * 0.56
        font.bold: true
        color: VlmColors.white
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The left half of the wide login screen: two soft glows and the logo.
Item {
    id: panel
    clip: true

    RadialGlow {
        width: 260
        x: -80
        y: -80
        tint: VlmColors.accent
    }
    RadialGlow {
        width: 240
        x: panel.width - width + 40
        y: panel.height - width + 60
        tint: VlmColors.secondary
    }

    Image {
        id: logo
        objectName: "brandLogo"
        anchors.centerIn: parent
        width: Math.min(420, panel.width - 80)
        fillMode: Image.PreserveAspectFit
        source: "qrc:/assets/images/logo.png"
        sourceSize.width: 840
        smooth: true
        mipmap: true
    }
    Text {
        anchors.centerIn: parent
        visible: logo.status === Image.Error
        text: "VELMORA TV"
        font.family: AppTheme.displayFamily
        font.pixelSize: 42
        font.bold: true
        font.letterSpacing: 4
        color: VlmColors.white
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A remote's key, named beside what it does ("OK").
Rectangle {
    id: cap

    property string text

    implicitWidth: Math.max(implicitHeight, label.implicitWidth + 20)
    implicitHeight: label.implicitHeight + 10
    radius: 6
    color: Qt.rgba(0, 0, 0, 0.6)
    border.width: 1.5
    border.color: VlmColors.white

    Text {
        id: label
        anchors.centerIn: parent
        text: cap.text
        font: AppTheme.labelLarge
        color: VlmColors.white
    }
}

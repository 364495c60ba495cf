pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A page's bar: the back arrow and the title. The arrow is for the pointer;
// a remote goes back with Back.
Item {
    id: bar

    property string title
    signal back()

    height: 64
    Rectangle {
        id: arrow
        objectName: "topBarBack"
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        color: hover.hovered ? VlmColors.card : "transparent"
        VlmIcon { anchors.centerIn: parent; size: 22; name: "back" }
        HoverHandler { id: hover }
        TapHandler { onTapped: bar.back() }
    }
    Text {
        anchors { left: arrow.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
        text: bar.title
        font.family: AppTheme.displayFamily
        font.pixelSize: 24
        font.bold: true
        color: VlmColors.white
    }
}

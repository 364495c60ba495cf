import QtQuick
import Velmora

// A row's header: the accent bar and the title, then a spinner while the row
// loads, and "See all →" at the right end when the row has one.
Item {
    id: header

    property string title
    property bool busy: false
    property bool showSeeAll: false

    signal seeAll()

    height: 40

    Rectangle {
        id: bar
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 4
        height: 20
        radius: 2
        // Along the bar rather than corner to corner: on a bar this thin the
        // two look the same, and this one needs no shader (every row has one).
        gradient: Gradient {
            GradientStop { position: 0; color: VlmColors.accent }
            GradientStop { position: 1; color: VlmColors.accentEnd }
        }
    }
    Text {
        id: caption
        anchors { left: bar.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth, header.width - 120)
        text: header.title
        font.family: AppTheme.displayFamily
        font.pixelSize: 20
        font.bold: true
        color: VlmColors.white
        elide: Text.ElideRight
    }
    // Made only while busy: every row has a header, and a spinner draws
    // through a layer of its own.
    Loader {
        active: header.busy
        anchors { left: caption.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
        width: 18
        height: 18
        sourceComponent: VlmSpinner {}
    }
    Text {
        objectName: "seeAll"
        visible: header.showSeeAll
        anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
        text: "See all →"
        font: AppTheme.bodySmall
        color: seeAllHover.hovered ? VlmColors.white : VlmColors.accent
        HoverHandler { id: seeAllHover }
        TapHandler { onTapped: header.seeAll() }
    }
}

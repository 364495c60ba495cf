pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// "Up Next  ›  Play": offers the next episode of the season.
Item {
    id: card

    signal activated()
    property bool remoteFocus: false

    implicitWidth: content.implicitWidth + 36
    implicitHeight: content.implicitHeight + 24

    RectangularGlow {
        anchors.fill: parent
        glowRadius: 9 // blur 18
        cornerRadius: AppTheme.cardRadius + glowRadius
        color: VlmColors.glow
    }
    Rectangle {
        anchors.fill: parent
        radius: AppTheme.cardRadius
        color: VlmColors.surface
        border.width: 1.5
        border.color: VlmColors.accent
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 10
        VlmIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "skip_next"
            color: VlmColors.accent
        }
        Text {
            objectName: "upNextLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: "Up Next  ›  Play"
            font: AppTheme.titleMedium
            color: VlmColors.white
        }
    }
    FocusRing {
        shown: card.remoteFocus
        radius: AppTheme.cardRadius + gap
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activated()
    }
}

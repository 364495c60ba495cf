pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// An unfinished movie or episode: its picture with a play sign, the remove
// button and how far it was watched, then its title and subtitle.
Item {
    id: tile

    property string title
    property string subtitle
    property string image
    property real fraction

    signal resume()
    signal remove()

    width: 248
    implicitHeight: box.height + 8 + caption.height

    RectangularGlow {
        anchors.fill: box
        glowRadius: 14
        cornerRadius: AppTheme.cardRadius + glowRadius
        color: VlmColors.glow
        opacity: tile.activeFocus ? 1 : 0
        visible: opacity > 0
    }
    PosterImage {
        id: box
        width: 248
        height: 124
        radius: AppTheme.cardRadius
        url: tile.image
        decodeWidth: 500
        showIcon: false // the play sign takes the middle
        ring: tile.activeFocus ? 2 : 0

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.75) }
            }
        }
        VlmIcon { anchors.centerIn: parent; size: 36; name: "play" }
        TapHandler { onTapped: tile.resume() }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 4
            color: Qt.rgba(1, 1, 1, 0.2)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, tile.fraction))
                height: parent.height
                color: VlmColors.accent
            }
        }
    }
    // Beside the picture's tap, not inside it: a click on it can only remove.
    Rectangle {
        objectName: "removeButton"
        anchors { top: box.top; right: box.right; margins: 6 }
        width: 24
        height: 24
        radius: 12
        color: removeArea.containsMouse ? Qt.rgba(0, 0, 0, 0.85) : Qt.rgba(0, 0, 0, 0.6)
        Text { anchors.centerIn: parent; text: "✕"; color: VlmColors.white; font.pixelSize: 12 }
        MouseArea {
            id: removeArea
            anchors.fill: parent
            anchors.margins: -6 // a finger-sized target
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.remove()
        }
    }
    Column {
        id: caption
        anchors { top: box.bottom; topMargin: 8; left: parent.left; right: parent.right }
        Text {
            width: parent.width
            text: tile.title
            font: AppTheme.bodySmall
            color: VlmColors.white
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: tile.subtitle !== ""
            text: tile.subtitle
            font: AppTheme.bodySmall
            color: VlmColors.textMuted
            elide: Text.ElideRight
        }
    }
}

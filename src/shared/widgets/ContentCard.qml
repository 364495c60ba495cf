import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// One poster card: the poster with its rating, the title and the year. With
// the focus it grows to 1.06 and takes the accent border and glow.
Item {
    id: card

    property string title
    property string poster
    property string rating
    property string year

    signal tapped()
    signal longPressed()

    width: AppTheme.posterCardWidth
    implicitHeight: box.height + caption.height + 8

    // Made only for the focused card: rows pass by by the dozen under a
    // held key, and a glow per card would double what each row costs.
    Loader {
        id: glow
        anchors.fill: box
        active: card.activeFocus
        sourceComponent: RectangularGlow {
            glowRadius: 20
            cornerRadius: AppTheme.cardRadius + glowRadius
            color: VlmColors.glow
        }
    }
    // What the loaded item takes from outside (the linter cannot follow a
    // Loader's component to this file's ids).
    Binding {
        target: glow.item
        property: "scale"
        value: box.scale
        when: glow.item !== null
    }
    PosterImage {
        id: box
        objectName: "poster"
        width: AppTheme.posterCardWidth
        height: 225
        radius: AppTheme.cardRadius
        url: card.poster
        decodeWidth: 320
        ring: card.activeFocus ? 2 : 0
        // Under the pointer it grows a little, as the search grid's cards do.
        scale: card.activeFocus ? 1.06 : hover.hovered ? 1.03 : 1.0
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on ring { NumberAnimation { duration: 150 } }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0.6; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.7) }
            }
        }
        Rectangle {
            visible: card.rating !== ""
            anchors { top: parent.top; right: parent.right; margins: 6 }
            width: badge.implicitWidth + 10
            height: 20
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.65)
            Row {
                id: badge
                anchors.centerIn: parent
                spacing: 3
                Text { text: "★"; color: VlmColors.rating; font.pixelSize: 11 }
                Text { text: card.rating; color: VlmColors.white; font.pixelSize: 11; font.bold: true }
            }
        }
    }
    Column {
        id: caption
        anchors { top: box.bottom; topMargin: 8; left: parent.left; right: parent.right }
        Text {
            width: parent.width
            text: card.title
            font: AppTheme.bodySmall
            color: card.activeFocus || hover.hovered ? VlmColors.white : VlmColors.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            visible: card.year !== ""
            text: card.year
            font: AppTheme.bodySmall
            color: VlmColors.textMuted
        }
    }
    HoverHandler { id: hover }
    TapHandler {
        onTapped: card.tapped()
        onLongPressed: card.longPressed()
    }
}

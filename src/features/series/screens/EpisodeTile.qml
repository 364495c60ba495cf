pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// One episode: its still (or "E" and the number), number and title, minutes
// and plot, and a play sign. Under the pointer or the remote's focus it takes
// the card colour, a faint accent border and a veil with a play sign over
// the still. OK or a tap plays it.
FocusScope {
    id: tile

    required property int index
    required property int number
    required property string title
    required property string still
    required property string duration
    required property string plot
    required property bool resumeHere
    property bool hovered: false

    signal play()
    signal pointerMoved(bool inside)

    readonly property bool lit: hovered || activeFocus
    implicitHeight: 90 + 24

    Keys.onPressed: event => {
        if (RemoteKeys.ok(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                tile.play()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: tile.lit ? VlmColors.card : "transparent"
        border.width: tile.activeFocus ? 2 : tile.lit ? 1 : 0
        border.color: tile.activeFocus ? VlmColors.white : Qt.rgba(VlmColors.accent.r, VlmColors.accent.g, VlmColors.accent.b, 0.35)
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    PosterImage {
        id: still
        x: 12
        y: 12
        width: 160
        height: 90
        radius: 8
        url: tile.still
        decodeWidth: 320
        showIcon: false
        Text {
            anchors.centerIn: parent
            visible: !still.ready
            text: "E" + tile.number
            font.family: AppTheme.displayFamily
            font.pixelSize: 24
            font.bold: true
            color: VlmColors.textMuted
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.55)
            opacity: tile.lit ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
            VlmIcon { anchors.centerIn: parent; size: 40; name: "play" }
        }
    }

    Column {
        anchors { left: still.right; leftMargin: 16; right: playSign.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 4
        Row {
            spacing: 10
            width: parent.width
            Rectangle {
                visible: tile.resumeHere
                anchors.verticalCenter: parent.verticalCenter
                width: resumeText.implicitWidth + 14
                height: 20
                radius: 10
                color: VlmColors.accent
                Text { id: resumeText; anchors.centerIn: parent; text: "Watching"; font: AppTheme.bodySmall; color: VlmColors.white }
            }
            Text {
                width: parent.width - (tile.resumeHere ? resumeText.implicitWidth + 24 : 0)
                text: tile.number + ". " + tile.title
                font.family: AppTheme.defaultFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: VlmColors.white
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Text {
            visible: tile.duration !== ""
            text: tile.duration
            font: AppTheme.bodySmall
            color: VlmColors.textSecondary
        }
        Text {
            width: parent.width
            visible: tile.plot !== ""
            text: tile.plot
            font: AppTheme.bodySmall
            color: VlmColors.textMuted
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    VlmIcon {
        id: playSign
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        size: 28
        name: "play"
        color: tile.lit ? VlmColors.accent : VlmColors.textMuted
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    HoverHandler { onHoveredChanged: tile.pointerMoved(hovered) }
    TapHandler { onTapped: tile.play() }
}

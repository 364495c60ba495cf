import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// One cell of the multiview grid: the channel's picture (or "+" without one),
// its name along the bottom, the accent border and glow on the cell whose
// sound is on, and a white ring where the remote's focus is.
Item {
    id: cell

    required property int index
    required property VideoEngine engine
    required property string name
    required property string kind
    required property bool active
    required property bool focused
    property string capText

    signal tapped()
    signal held()

    readonly property real radius: 6

    Loader {
        id: glow
        anchors.fill: frame
        active: cell.active
        sourceComponent: RectangularGlow {
            glowRadius: 16
            color: VlmColors.glow
        }
    }
    // What the loaded item takes from outside (the linter cannot follow a
    // Loader's component to this file's ids).
    Binding {
        target: glow.item
        property: "cornerRadius"
        value: cell.radius + 16
        when: glow.item !== null
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: cell.radius
        color: "black"
        clip: true

        Loader {
            id: video
            anchors.fill: parent
            active: cell.engine !== null && cell.kind === "playing"
            sourceComponent: VideoOutput {
                objectName: "cellVideo"
                fit: "contain"
            }
        }
        Binding {
            target: video.item
            property: "engine"
            value: cell.engine
            when: video.item !== null
        }

        Text {
            anchors.centerIn: parent
            visible: cell.kind === "empty" || (cell.engine === null && cell.kind === "playing")
            text: "+"
            color: VlmColors.textMuted
            font.pixelSize: Math.max(24, cell.height * 0.22)
            font.weight: Font.Light
        }

        Column {
            objectName: "cellNotice"
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 8
            visible: cell.kind === "capped" || cell.kind === "locked"
            VlmIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "lock"
                color: VlmColors.textSecondary
                size: 28
                visible: cell.kind === "locked"
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: cell.kind === "capped" ? cell.capText : "Locked: press OK for the PIN"
                color: VlmColors.textSecondary
                font.pixelSize: Math.max(12, Math.min(18, cell.height * 0.07))
            }
        }

        Rectangle {
            objectName: "cellCaption"
            visible: cell.name !== ""
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: Math.max(26, Math.min(36, cell.height * 0.13))
            color: Qt.rgba(0, 0, 0, 0.6)
            Row {
                anchors { left: parent.left; right: parent.right; leftMargin: 10; rightMargin: 10
                          verticalCenter: parent.verticalCenter }
                spacing: 6
                Rectangle {
                    visible: cell.active
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: VlmColors.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (cell.active ? 40 : 0))
                    text: cell.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: VlmColors.white
                    font.pixelSize: 14
                    font.weight: cell.active ? Font.DemiBold : Font.Normal
                }
                VlmIcon {
                    visible: cell.active
                    anchors.verticalCenter: parent.verticalCenter
                    name: "volume_up"
                    size: 16
                    color: VlmColors.accent
                }
            }
        }
    }

    // The border: the accent on the cell with the sound, faint on the others.
    Rectangle {
        anchors.fill: parent
        radius: cell.radius
        color: "transparent"
        border.width: cell.active ? 2.5 : 1
        border.color: cell.active ? VlmColors.accent : Qt.rgba(1, 1, 1, 0.12)
    }
    // The remote's focus ring, outside the border.
    Rectangle {
        objectName: "cellFocusRing"
        visible: cell.focused
        anchors { fill: parent; margins: -4 }
        radius: cell.radius + 4
        color: "transparent"
        border.width: 2
        border.color: VlmColors.white
    }

    // A tap gives the cell the sound; a hold or the right button opens the
    // channel picker.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => mouse.button === Qt.RightButton ? cell.held() : cell.tapped()
        onPressAndHold: mouse => cell.held()
    }
}

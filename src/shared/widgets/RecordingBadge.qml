pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// While the channel shown records: a red dot and the time since it began
// ("REC 12:05"). The dot pulses, as a camera's does.
Rectangle {
    id: badge

    property string text
    // Smaller over the guide's preview than over the whole window.
    property bool compact: false

    visible: text !== ""
    width: row.implicitWidth + (compact ? 16 : 24)
    height: compact ? 26 : 36
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: badge.compact ? 6 : 8
        Rectangle {
            id: dot
            anchors.verticalCenter: parent.verticalCenter
            width: badge.compact ? 10 : 14
            height: width
            radius: width / 2
            color: VlmColors.error
            SequentialAnimation on opacity {
                running: badge.visible
                loops: Animation.Infinite
                NumberAnimation { to: 0.35; duration: 700 }
                NumberAnimation { to: 1; duration: 700 }
            }
        }
        Text {
            objectName: "recordingClock"
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            color: VlmColors.white
            font: badge.compact ? AppTheme.bodySmall : AppTheme.labelLarge
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Over the last frame of a stream that dropped: "Reconnecting…" while it is
// brought back.
Rectangle {
    id: badge

    property string text

    visible: text !== ""
    width: row.implicitWidth + 32
    height: 44
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        VlmSpinner {
            anchors.verticalCenter: parent.verticalCenter
            width: AppTheme.inlineSpinnerSize
            height: AppTheme.inlineSpinnerSize
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            color: VlmColors.white
            font: AppTheme.bodyMedium
        }
    }
}

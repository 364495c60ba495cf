pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora

// A failure the user must read: red tint, red border, an error icon, red text.
Rectangle {
    id: box

    property string text

    radius: AppTheme.fieldRadius
    color: VlmColors.errorTint
    border.width: 1
    border.color: VlmColors.errorBorder
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        spacing: 10
        VlmIcon {
            Layout.alignment: Qt.AlignTop
            name: "error"
            size: 20
            color: VlmColors.error
        }
        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            text: box.text
            font: AppTheme.bodyMedium
            color: VlmColors.error
            wrapMode: Text.Wrap
        }
    }
}

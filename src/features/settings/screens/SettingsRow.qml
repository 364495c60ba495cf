pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// A row of a settings card: icon, title over subtitle, and at its end either
// a chevron, a spinner while `busy`, or the current `value` of a choice.
// While busy it takes no presses unless `cancellable` (a press then asks to
// cancel), and `progress` replaces the subtitle.
AbstractButton {
    id: row

    property string iconName
    property string title
    property string subtitle
    property string value
    property string progress
    property bool busy: false
    property bool cancellable: false

    height: 64
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Keys.onPressed: event => {
        if (RemoteKeys.ok(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat && (!row.busy || row.cancellable))
                row.clicked()
        }
    }

    background: Rectangle {
        radius: 8
        color: row.activeFocus || row.hovered ? VlmColors.field : "transparent"
        border.width: row.activeFocus ? 2 : 0
        border.color: VlmColors.white
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    contentItem: Item {
        VlmIcon {
            id: glyph
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: row.iconName
            size: 20
            color: VlmColors.accent
        }
        Column {
            anchors {
                left: glyph.right; leftMargin: 16
                right: trailing.left; rightMargin: 12
                verticalCenter: parent.verticalCenter
            }
            spacing: 3
            Text {
                width: parent.width
                text: row.title
                font.family: AppTheme.defaultFamily
                font.pixelSize: 15
                color: VlmColors.white
                elide: Text.ElideRight
            }
            Text {
                objectName: "rowSubtitle"
                width: parent.width
                visible: text !== ""
                text: row.busy && row.progress !== "" ? row.progress : row.subtitle
                font.family: AppTheme.defaultFamily
                font.pixelSize: 12
                color: row.busy ? VlmColors.accent : VlmColors.textMuted
                elide: Text.ElideRight
            }
        }
        Row {
            id: trailing
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.value !== ""
                text: row.value
                font.family: AppTheme.defaultFamily
                font.pixelSize: 14
                color: VlmColors.white
            }
            VlmSpinner {
                visible: row.busy
                width: 20
                height: 20
            }
            VlmIcon {
                visible: !row.busy
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 18
                rotation: row.value !== "" ? 90 : 0
                color: VlmColors.textMuted
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// The small labelled button of the library actions: accent when active
// ("Favorited"), plain otherwise. Focus shows as a white ring, OK taps it.
AbstractButton {
    id: control

    property bool active: false
    property string iconName
    property var handler: null

    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    implicitHeight: 40
    implicitWidth: content.implicitWidth + leftPadding + rightPadding
    scale: activeFocus ? 1.04 : 1.0
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

    readonly property color tint: active ? VlmColors.accent : VlmColors.textSecondary

    onClicked: run()
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Space && RemoteKeys.ok(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                run()
        }
    }

    function run() {
        const action = control.handler
        if (typeof action === "function")
            action()
    }

    background: Rectangle {
        radius: 8
        color: control.active ? Qt.rgba(VlmColors.accent.r, VlmColors.accent.g, VlmColors.accent.b, 0.15)
                              : VlmColors.field
        border.width: control.activeFocus ? 2 : control.active ? 1 : 0
        border.color: control.activeFocus ? VlmColors.white : VlmColors.accent
    }

    contentItem: Row {
        id: content
        spacing: 8
        VlmIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            size: 18
            color: control.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font.family: AppTheme.defaultFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            color: control.tint
        }
    }
}

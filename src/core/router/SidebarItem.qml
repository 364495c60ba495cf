pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// One destination of the sidebar. Focus highlights it; a tap or OK opens it.
FocusScope {
    id: item

    property string icon
    property string caption
    property bool selected: false
    property bool expanded: false
    signal tapped()
    signal back()

    readonly property bool active: selected || activeFocus

    activeFocusOnTab: true
    height: 48

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.fieldRadius
        color: item.active ? VlmColors.accentTint
                           : "transparent"
        border.width: 1
        border.color: item.active ? VlmColors.accentBorder
                                  : "transparent"
        Behavior on color { ColorAnimation { duration: 150 } }
        Behavior on border.color { ColorAnimation { duration: 150 } }
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        spacing: 14
        VlmIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.icon
            size: 24
            color: item.active ? VlmColors.accent : VlmColors.textSecondary
            Behavior on color { ColorAnimation { duration: 150 } }
        }
        Text {
            objectName: "caption"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.expanded
            text: item.caption
            font.family: AppTheme.defaultFamily
            font.pixelSize: 15
            font.weight: item.active ? Font.DemiBold : Font.Normal
            color: item.active ? VlmColors.white : VlmColors.textSecondary
        }
    }

    Keys.onPressed: event => {
        if (RemoteKeys.ok(event.key)) {
            if (!event.isAutoRepeat)
                item.tapped()
            event.accepted = true
        } else if (RemoteKeys.back(event.key)) {
            if (!event.isAutoRepeat)
                item.back()
            event.accepted = true
        }
    }

    // The selected destination is tinted; the one the remote is on is ringed.
    FocusRing {
        shown: item.activeFocus
        radius: AppTheme.fieldRadius + gap
    }

    TapHandler {
        onTapped: item.tapped()
    }
}

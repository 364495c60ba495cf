pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The focus look of every control a remote reaches: an accent ring just
// outside its parent. `radius` follows the parent's shape.
Rectangle {
    property bool shown: false
    readonly property int gap: AppTheme.focusRingGap + AppTheme.focusRingWidth

    anchors.fill: parent
    anchors.margins: -gap
    visible: shown
    color: "transparent"
    border.width: AppTheme.focusRingWidth
    border.color: VlmColors.accent
}

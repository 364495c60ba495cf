pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora

// A divider line with "OR" in its middle.
RowLayout {
    spacing: 14
    Rectangle { Layout.fillWidth: true; height: 1; color: VlmColors.field }
    Text {
        text: "OR"
        font: AppTheme.labelLarge
        color: VlmColors.textMuted
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: VlmColors.field }
}

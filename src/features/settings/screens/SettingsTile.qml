pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// One settings row: icon, title over subtitle, a chevron. Its section's
// title sits above the first row, and the rows of a section share one
// rounded panel. Highlighted while it has the keys or the pointer.
AbstractButton {
    id: tile

    required property int index
    required property string section
    required property string iconName
    required property string title
    required property string subtitle
    required property bool danger
    required property bool first
    required property bool last

    readonly property int rowHeight: 68
    readonly property int headerHeight: first ? (index === 0 ? 32 : 56) : 0
    property bool highlighted: false

    height: headerHeight + rowHeight
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    onActiveFocusChanged: highlighted = activeFocus
    onHoveredChanged: highlighted = hovered

    background: null
    contentItem: Item {
        Text {
            visible: tile.first
            y: tile.headerHeight - height - 10
            text: tile.section.toUpperCase()
            font.family: AppTheme.defaultFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.letterSpacing: 2
            color: VlmColors.accent
        }

        // The section's panel: this row's part of it, rounded where the
        // section starts or ends.
        Item {
            id: panelPart
            y: tile.headerHeight
            width: parent.width
            height: tile.rowHeight
            clip: true
            Rectangle {
                readonly property int r: AppTheme.cardRadius
                y: tile.first ? 0 : -r
                width: parent.width
                height: parent.height + (tile.first ? 0 : r) + (tile.last ? 0 : r)
                radius: r
                color: tile.highlighted ? VlmColors.field : VlmColors.surface
                border.width: 1
                border.color: VlmColors.field
                Behavior on color { ColorAnimation { duration: 120 } }
            }
            Rectangle {
                visible: !tile.first
                x: 16
                width: parent.width - 32
                height: 1
                color: VlmColors.field
            }
            Rectangle {
                anchors.fill: parent
                visible: tile.activeFocus
                color: "transparent"
                radius: tile.first || tile.last ? AppTheme.cardRadius : 0
                border.width: 2
                border.color: VlmColors.white
            }

            VlmIcon {
                id: glyph
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                name: tile.iconName
                size: 20
                color: tile.danger ? VlmColors.error : VlmColors.accent
            }
            Column {
                anchors {
                    left: glyph.right; leftMargin: 16
                    right: chevron.left; rightMargin: 12
                    verticalCenter: parent.verticalCenter
                }
                spacing: 3
                Text {
                    width: parent.width
                    text: tile.title
                    font.family: AppTheme.defaultFamily
                    font.pixelSize: 15
                    color: tile.danger ? VlmColors.error : VlmColors.white
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "subtitle"
                    width: parent.width
                    text: tile.subtitle
                    font.family: AppTheme.defaultFamily
                    font.pixelSize: 12
                    color: VlmColors.textMuted
                    elide: Text.ElideRight
                }
            }
            VlmIcon {
                id: chevron
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                name: "chevron_right"
                size: 18
                color: VlmColors.textMuted
            }
        }
    }
}

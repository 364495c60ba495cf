pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The channel picker of one cell: a panel at the right with the favourites,
// then the channels of the category the screen came from. The screen moves
// its row (Up/Down), picks (OK) and closes it (Back); a tap picks too, a tap
// beside the panel closes it.
Item {
    id: picker

    property MultiviewScreen screen
    // Read through these, so that the picker also stands without a screen.
    readonly property int cell: screen ? screen.pickerCell : -1
    readonly property bool loading: screen ? screen.pickerLoading : false

    visible: cell >= 0

    MouseArea {
        anchors.fill: parent
        onClicked: picker.screen.closePicker()
    }
    Rectangle {
        anchors.fill: parent
        color: VlmColors.scrim
    }

    Rectangle {
        id: panel
        objectName: "channelPicker"
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: Math.min(420, parent.width * 0.4)
        color: VlmColors.surface
        MouseArea { anchors.fill: parent } // taps on the panel stay in it

        Text {
            id: heading
            anchors { left: parent.left; top: parent.top; margins: 20 }
            text: "Channel for cell " + (picker.cell + 1)
            color: VlmColors.white
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Text {
            anchors { left: heading.left; top: heading.bottom; topMargin: 4 }
            text: "OK to pick · Back to close"
            color: VlmColors.textMuted
            font.pixelSize: 13
        }

        VlmSpinner {
            anchors.centerIn: parent
            visible: picker.loading
        }
        Text {
            anchors.centerIn: parent
            visible: !picker.loading && list.count === 0
            text: "No channels to choose from"
            color: VlmColors.textSecondary
            font.pixelSize: 15
        }

        ListView {
            id: list
            objectName: "pickerList"
            anchors { fill: parent; topMargin: 80; bottomMargin: 12 }
            clip: true
            visible: !picker.loading
            model: picker.screen ? picker.screen.picks : null
            currentIndex: picker.screen ? picker.screen.pickerRow : -1
            highlightMoveDuration: 80
            preferredHighlightBegin: height * 0.3
            preferredHighlightEnd: height * 0.7
            highlightRangeMode: ListView.ApplyRange
            section.property: "section"
            // From its own file: a list cannot make a section heading declared in a
            // bound file (Qt 6.4). The list owns the component, or the
            // JavaScript heap would collect it under the list.
            section.delegate: Qt.createComponent("PickerSection.qml", Component.PreferSynchronous, list)
            delegate: Rectangle {
                id: row
                required property int index
                required property string name
                required property bool current
                readonly property bool chosen: ListView.isCurrentItem
                width: ListView.view.width
                height: 44
                color: chosen ? VlmColors.accentTint : "transparent"
                border.width: chosen ? 1 : 0
                border.color: VlmColors.accentBorder
                Text {
                    anchors { left: parent.left; right: check.left; leftMargin: 20; rightMargin: 8
                              verticalCenter: parent.verticalCenter }
                    text: row.name
                    elide: Text.ElideRight
                    color: VlmColors.white
                    font.pixelSize: 15
                }
                VlmIcon {
                    id: check
                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    name: row.current ? "check" : ""
                    size: 18
                    color: VlmColors.accent
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.screen.pick(row.index)
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "/multiview": the grid of cells on black with the top bar over its edge.
// The view is the one focus target: arrows, digits and Back go to the
// screen; OK goes through a hold, so that a long OK opens a cell's picker.
ScreenPage {
    id: page

    required property MultiviewScreen screen

    Component.onCompleted: {
        page.screen.open(Window.window)
        page.forceActiveFocus()
    }
    Component.onDestruction: page.screen.close()

    KeyHold {
        id: okHold
        onShortPress: page.screen.pressOk()
        onLongPress: page.screen.holdOk()
    }
    Keys.onPressed: event => {
        if (RemoteKeys.ok(event.key))
            okHold.press(event)
        else
            event.accepted = page.screen.handleKey(event.key, event.isAutoRepeat)
    }
    Keys.onReleased: event => {
        if (RemoteKeys.ok(event.key))
            okHold.release(event)
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VlmSpinner {
        anchors.centerIn: parent
        visible: page.screen.loading
    }

    // Below the top bar, which would cover the first cells' pictures.
    Item {
        id: cellArea
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
    }

    // 16:9 cells as large as the room allows, 4 units apart and from the edge.
    Grid {
        id: grid
        objectName: "multiviewGrid"
        readonly property int rows: Math.ceil(page.screen.cellCount / columns)
        readonly property real cellWidth: Math.min(
            (cellArea.width - 8 - (columns - 1) * spacing) / columns,
            (cellArea.height - 8 - (rows - 1) * spacing) / rows * 16 / 9)

        anchors.centerIn: cellArea
        visible: !page.screen.loading
        columns: page.screen.columns
        spacing: 4

        Repeater {
            model: page.screen.cells
            delegate: MultiviewCell {
                id: cellView
                width: grid.cellWidth
                height: grid.cellWidth * 9 / 16
                capText: page.screen.capText
                onTapped: page.screen.tapCell(cellView.index)
                onHeld: page.screen.openPicker(cellView.index)
            }
        }
    }

    // The top bar: back, the title and the four layouts.
    Rectangle {
        id: bar
        objectName: "multiviewBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        color: "black"

        BarButton {
            id: backButton
            objectName: "multiviewBack"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            width: 44
            focusRing: page.screen.focusedButton === 0
            onTapped: page.screen.leave()
            VlmIcon {
                anchors.centerIn: parent
                name: "back"
                size: 22
            }
        }
        Text {
            anchors { left: backButton.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: "MULTIVIEW"
            color: VlmColors.white
            font.pixelSize: 18
            font.weight: Font.Bold
            font.letterSpacing: 2
        }
        Row {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 8
            Repeater {
                model: page.screen.layouts
                delegate: BarButton {
                    id: layoutButton
                    required property int index
                    required property int modelData
                    objectName: "layout" + modelData
                    width: 44
                    filled: page.screen.cellCount === layoutButton.modelData
                    focusRing: page.screen.focusedButton === layoutButton.index + 1
                    onTapped: page.screen.changeLayout(layoutButton.modelData)
                    Text {
                        anchors.centerIn: parent
                        text: layoutButton.modelData
                        color: VlmColors.white
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    MultiviewPicker {
        anchors.fill: parent
        screen: page.screen
    }

    // A button of the top bar: plain, or filled with the accent gradient.
    component BarButton: Item {
        id: button
        property bool filled: false
        property bool focusRing: false
        signal tapped()
        height: 36
        AccentGradient {
            anchors.fill: parent
            radius: 8
            visible: button.filled
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            visible: !button.filled
            color: Qt.rgba(1, 1, 1, 0.1)
        }
        Rectangle {
            anchors { fill: parent; margins: -3 }
            radius: 11
            visible: button.focusRing
            color: "transparent"
            border.width: 2
            border.color: VlmColors.white
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.tapped()
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// The sheet that ticks a title into or out of the collections, and makes a
// new one with the title in it. Up/Down move between the collections and
// the name field, OK ticks, Back closes.
Popup {
    id: sheet
    objectName: "collectionPicker"

    required property CollectionChoices choices

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(640, parent ? parent.width - 48 : 640)
    x: parent ? (parent.width - width) / 2 : 0
    // Bound, not left to the popup: it keeps the height it opened with, and
    // the collections that arrive a moment later would run off the edge.
    height: implicitHeight
    y: parent ? parent.height - height : 0
    padding: 24
    bottomPadding: 32

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: VlmColors.surface
        // Square at the bottom edge: the sheet rises from the window's edge.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }
    Overlay.modal: Rectangle { color: VlmColors.scrim }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }

    onOpened: {
        nameField.text = ""
        if (list.count > 0) {
            list.currentIndex = 0
            list.forceActiveFocus()
        } else {
            nameField.forceActiveFocus()
        }
    }

    contentItem: Column {
        spacing: 16

        Text {
            text: "Add to collection"
            font.family: AppTheme.displayFamily
            font.pixelSize: 20
            font.bold: true
            color: VlmColors.white
        }

        Text {
            visible: list.count === 0
            text: "No collections yet. Create one below."
            font: AppTheme.bodyMedium
            color: VlmColors.textSecondary
        }

        ListView {
            id: list
            objectName: "collectionList"
            width: parent.width
            height: Math.min(contentHeight, 5 * 48)
            clip: true
            model: sheet.choices
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            KeyNavigation.down: nameField
            delegate: AbstractButton {
                id: choice
                required property int index
                required property string name
                required property bool ticked
                objectName: "collection" + index
                width: list.width
                height: 48
                focus: ListView.isCurrentItem
                focusPolicy: Qt.StrongFocus
                onClicked: sheet.choices.toggle(index)
                Keys.onPressed: event => {
                    if (RemoteKeys.ok(event.key)) {
                        event.accepted = true
                        if (!event.isAutoRepeat)
                            sheet.choices.toggle(choice.index)
                    } else if (event.key === Qt.Key_Down && choice.index === list.count - 1) {
                        event.accepted = true
                        nameField.forceActiveFocus()
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: choice.activeFocus ? VlmColors.field : "transparent"
                    border.width: choice.activeFocus ? 2 : 0
                    border.color: VlmColors.white
                }
                contentItem: Row {
                    leftPadding: 12
                    spacing: 14
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: 4
                        color: choice.ticked ? VlmColors.accent : "transparent"
                        border.width: 2
                        border.color: choice.ticked ? VlmColors.accent : VlmColors.textMuted
                        VlmIcon {
                            anchors.centerIn: parent
                            visible: choice.ticked
                            name: "check"
                            size: 16
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: choice.name
                        font: AppTheme.bodyMedium
                        color: VlmColors.white
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 12
            VlmTextField {
                id: nameField
                objectName: "newCollectionName"
                width: parent.width - createButton.width - parent.spacing
                label: "New collection name"
                KeyNavigation.up: list.count > 0 ? list : null
                KeyNavigation.right: createButton
                onAccepted: sheet.create()
            }
            VlmButton {
                id: createButton
                objectName: "createCollection"
                anchors.verticalCenter: nameField.verticalCenter
                text: "Create"
                handler: () => sheet.create()
                KeyNavigation.left: nameField
                KeyNavigation.up: list.count > 0 ? list : null
            }
        }
    }

    function create() {
        if (sheet.choices.create(nameField.text)) {
            nameField.text = ""
            list.positionViewAtEnd()
        }
    }
}

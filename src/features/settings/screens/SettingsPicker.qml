pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// A setting's choices as rows with a radio mark, the current one filled.
// With `accounts`, each row is a saved login with its user name under it
// and a delete button (Right reaches it, Left returns). Up/Down move, OK
// chooses, Back closes without a change.
VlmDialog {
    id: dialog

    property SettingsChoiceModel choices: null
    property bool accounts: false
    signal chosen(int row)
    signal removed(int row)

    width: 420
    onOpened: {
        list.currentIndex = Math.max(0, dialog.choices ? dialog.choices.chosenRow : 0)
        list.forceActiveFocus()
    }

    contentItem: ListView {
        id: list
        objectName: "pickerList"
        implicitHeight: Math.min(contentHeight, 6 * 56)
        clip: true
        model: dialog.choices
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: FocusScope {
            id: row
            required property int index
            required property string label
            required property string detail
            required property bool chosen
            objectName: "choice" + index
            width: list.width
            height: 56
            focus: ListView.isCurrentItem

            AbstractButton {
                id: pick
                anchors { left: parent.left; right: remove.visible ? remove.left : parent.right; rightMargin: remove.visible ? 8 : 0 }
                height: parent.height
                focus: true
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                onClicked: dialog.choose(row.index)
                Keys.onPressed: event => {
                    if (RemoteKeys.ok(event.key)) {
                        event.accepted = true
                        if (!event.isAutoRepeat)
                            dialog.choose(row.index)
                    } else if (event.key === Qt.Key_Right && remove.visible) {
                        event.accepted = true
                        remove.forceActiveFocus()
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: pick.activeFocus || pick.hovered ? VlmColors.field : "transparent"
                    border.width: pick.activeFocus ? 2 : 0
                    border.color: VlmColors.white
                }
                contentItem: Row {
                    leftPadding: 12
                    spacing: 14
                    Rectangle {
                        visible: !dialog.accounts
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        radius: 10
                        color: "transparent"
                        border.width: 2
                        border.color: row.chosen ? VlmColors.accent : VlmColors.textMuted
                        Rectangle {
                            anchors.centerIn: parent
                            visible: row.chosen
                            width: 10
                            height: 10
                            radius: 5
                            color: VlmColors.accent
                        }
                    }
                    VlmIcon {
                        visible: dialog.accounts
                        anchors.verticalCenter: parent.verticalCenter
                        name: "person"
                        size: 22
                        color: row.chosen ? VlmColors.accent : VlmColors.textSecondary
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: row.label
                            font: AppTheme.bodyLarge
                            color: row.chosen ? VlmColors.accent : VlmColors.white
                        }
                        Text {
                            visible: dialog.accounts
                            text: row.detail
                            font: AppTheme.bodySmall
                            color: VlmColors.textMuted
                        }
                    }
                }
            }
            VlmButton {
                id: remove
                objectName: "removeAccount" + row.index
                visible: dialog.accounts
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                icon.source: "qrc:/icons/delete.svg"
                outlined: true
                handler: () => dialog.remove(row.index)
                Keys.onLeftPressed: pick.forceActiveFocus()
            }
        }
    }

    function choose(row) {
        dialog.close()
        dialog.chosen(row)
    }
    function remove(row) {
        dialog.close()
        dialog.removed(row)
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The library's title and its "New collection" button, made by the list of
// rows as its header.
FocusScope {
    id: header

    readonly property alias newButton: newButton

    signal newCollection()
    signal down()

    focus: true
    width: ListView.view ? ListView.view.width : 0
    height: 96

    PageTitle {
        x: 40
        anchors.verticalCenter: parent.verticalCenter
        text: "Library"
    }
    VlmButton {
        id: newButton
        objectName: "newCollectionButton"
        anchors { right: parent.right; rightMargin: 40; verticalCenter: parent.verticalCenter }
        text: "New collection"
        icon.source: "qrc:/icons/add.svg"
        focus: true
        handler: () => header.newCollection()
        Keys.onDownPressed: header.down()
    }
}

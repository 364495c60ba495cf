pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// The settings page's heading, made by the list of tiles as its header.
Item {
    width: ListView.view ? ListView.view.width : 0
    height: 112
    PageTitle {
        y: 44
        text: "Settings"
    }
}

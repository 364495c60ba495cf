pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Base of every page the router shows: the route's arguments and where it is.
FocusScope {
    focus: true
    property var args: ({})
    property string location
    property string routeName
    property PageStackModel nestedPages: null
    // Another page is over this one: engines and heavy timers rest.
    property bool covered: false
}

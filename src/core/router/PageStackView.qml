import QtQuick
import Velmora

// Shows one navigator's page stack. Pages below the top stay alive (hidden),
// so going back returns to them as they were left; they are told they are
// covered, so that they rest (stop their pictures) until they are on top again.
// A focus scope: the focus given to the stack goes to its top page.
FocusScope {
    id: root

    property PageStackModel pages: null
    // The whole stack is under another page (a shell under a pushed player).
    property bool covered: false

    Repeater {
        model: root.pages
        delegate: Loader {
            id: pageLoader

            required property int index
            required property string view
            required property string location
            required property string routeName
            required property var args
            required property QtObject nestedPages

            readonly property bool isTop: root.pages !== null && index === root.pages.count - 1

            width: root.width
            height: root.height
            visible: isTop
            focus: isTop
            // The route table names each view from the root of the module.
            Component.onCompleted: setSource(Qt.resolvedUrl("../../" + view), {
                "args": args,
                "location": location,
                "routeName": routeName,
                "nestedPages": nestedPages
            })
            Binding {
                target: pageLoader.item
                property: "covered"
                value: root.covered || !pageLoader.isTop
                when: pageLoader.item !== null
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Shows one navigator's page stack. Pages below the top stay alive (hidden),
// so going back returns to them as they were left; they are told they are
// covered, so that they rest (stop their pictures) until they are on top again.
// A focus scope: the focus given to the stack goes to its top page. A page
// under another one is disabled: it receives no key, and whatever it does
// (a tap handler finishing the tap that pushed the page over it, a menu
// closing) cannot take the focus back from the page on top.
FocusScope {
    id: root

    property PageStackModel pages: null
    // The whole stack is under another page (a shell under a pushed player).
    property bool covered: false

    // A covered page that asks for the focus cannot have it, but asking still
    // takes it from the page on top and leaves it with the stack itself: it
    // goes back to the top page.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            if (root.Window.activeFocusItem !== root)
                return
            // After the tap or close that caused it has finished. (Qt.callLater
            // by a name the QML linter of Qt 6.4 takes for a function.)
            const callLater = Qt.callLater
            callLater(root.focusTopPage)
        }
    }
    function focusTopPage() {
        const top = pageRepeater.count > 0 ? pageRepeater.itemAt(pageRepeater.count - 1) : null
        if (top && root.Window.activeFocusItem === root)
            top.forceActiveFocus()
    }

    Repeater {
        id: pageRepeater
        model: root.pages
        delegate: Loader {
            id: pageLoader

            required property int index
            required property string view
            required property string location
            required property string routeName
            required property var args
            required property QtObject nestedPages
            required property Screen screen

            readonly property bool isTop: root.pages !== null && index === root.pages.count - 1

            width: root.width
            height: root.height
            visible: isTop
            enabled: isTop
            // Only once loaded: the Loader puts the view in place before it
            // sets the view's screen, and a view given the keys at that moment
            // would look at a screen it does not have yet.
            focus: isTop && status === Loader.Ready
            // The route table names each view from the root of the module;
            // a page with a screen hands it to the view's `screen`.
            Component.onCompleted: {
                const properties = {
                    "args": args,
                    "location": location,
                    "routeName": routeName,
                    "nestedPages": nestedPages
                }
                if (screen)
                    properties.screen = screen
                setSource(Qt.resolvedUrl("../../" + view), properties)
            }
            Binding {
                target: pageLoader.item
                property: "covered"
                value: root.covered || !pageLoader.isTop
                when: pageLoader.item !== null
            }
            // The screen rests while another page is over it.
            Binding {
                target: pageLoader.screen
                property: "covered"
                value: root.covered || !pageLoader.isTop
                when: pageLoader.screen !== null
            }
        }
    }
}

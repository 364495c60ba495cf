import QtQuick
import Velmora

// Shows one navigator's page stack. Pages below the top stay alive (hidden),
// so going back returns to them as they were left.
Item {
    id: root

    property PageStackModel pages: null

    // Screens not listed here are built by later work; until then the route's
    // name is shown on a plain page.
    readonly property var screenFiles: ({
        "ShellScreen": "ShellView.qml",
        "LoginScreen": "../../features/auth/screens/LoginView.qml",
        "LoadingScreen": "../../features/auth/screens/LoadingView.qml",
        "LiveTvScreen": "../../features/live_tv/screens/LiveTvView.qml",
        "PlayerScreen": "../../features/player/screens/PlayerView.qml",
        "NotFound": "NotFoundPage.qml"
    })

    function fileFor(screen) {
        return Qt.resolvedUrl(screenFiles[screen] ?? "PlaceholderPage.qml")
    }

    Repeater {
        model: root.pages
        delegate: Loader {
            id: pageLoader

            required property int index
            required property string screen
            required property string location
            required property string routeName
            required property var args
            required property QtObject nestedPages

            readonly property bool isTop: root.pages && index === root.pages.count - 1

            width: root.width
            height: root.height
            visible: isTop
            focus: isTop
            Component.onCompleted: setSource(root.fileFor(screen), {
                "args": args,
                "location": location,
                "routeName": routeName,
                "nestedPages": nestedPages
            })
        }
    }
}

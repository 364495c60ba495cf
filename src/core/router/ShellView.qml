import QtQuick
import Velmora

// Frames the in-shell routes: the sidebar beside the page on windows wider
// than 1000 pixels, the bottom bar under it otherwise. A remote reaches them
// from any page: Left or Back that the page has no use for (it is at its
// leftmost element) moves the focus into the navigation.
ScreenPage {
    id: shell

    ShellScreen {
        id: screen
        location: AppRouter.location
    }
    readonly property bool wide: screen.useSidebar(width)

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    // Made again whenever the layout changes, so it always starts collapsed.
    Loader {
        id: sidebar
        objectName: "sidebarLoader"
        active: shell.wide
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        // Over the page: widening, it covers the page's edge and moves nothing.
        z: 1
        sourceComponent: TVSidebar {}
    }
    // The sidebar's items and answers (the linter cannot follow a Loader's
    // component to this file's ids).
    Binding {
        target: sidebar.item
        property: "items"
        value: screen.navItems
        when: sidebar.item !== null
    }
    Binding {
        target: sidebar.item
        property: "selectedIndex"
        value: screen.currentIndex
        when: sidebar.item !== null
    }
    Connections {
        target: sidebar.item as TVSidebar
        function onNavigate(index) { shell.open(index) }
        function onLeave() { pageStack.forceActiveFocus() }
    }

    function open(index) {
        screen.navigate(index)
        pageStack.forceActiveFocus()
    }

    function enterNavigation() {
        if (shell.wide)
            (sidebar.item as TVSidebar).enter()
        else
            bottomBar.enter()
    }

    PageStackView {
        id: pageStack
        objectName: "shellPages"
        anchors {
            left: parent.left
            leftMargin: shell.wide ? AppTheme.sidebarRailWidth : 0
            right: parent.right
            top: parent.top
            bottom: shell.wide ? parent.bottom : bottomBar.top
        }
        focus: true
        pages: shell.nestedPages
        covered: shell.covered
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Left || RemoteKeys.back(event.key)) {
                event.accepted = true
                if (!event.isAutoRepeat)
                    shell.enterNavigation()
            }
        }
    }

    BottomNavBar {
        id: bottomBar
        objectName: "bottomBar"
        visible: !shell.wide
        height: visible ? implicitHeight : 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        items: screen.navItems
        selectedIndex: screen.currentIndex
        onNavigate: index => shell.open(index)
        onLeave: pageStack.forceActiveFocus()
    }
}

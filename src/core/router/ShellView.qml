import QtQuick
import Velmora

// Frames the in-shell routes; shows the current page of the shell's own stack.
ScreenPage {
    id: shell

    PageStackView {
        anchors.fill: parent
        focus: true
        pages: shell.nestedPages
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// The product's dialog: a card on the surface colour over a dimmed window,
// its title at the top and, where it has one, a row of buttons as `footer`.
// A click outside and Back close it, unless `closePolicy` says otherwise.
Dialog {
    id: dialog

    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: VlmColors.surface
    }
    Overlay.modal: Rectangle { color: VlmColors.scrim }

    header: Text {
        visible: text !== ""
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        text: dialog.title
        font.family: AppTheme.defaultFamily
        font.pixelSize: 24
        font.weight: Font.DemiBold
        color: VlmColors.white
        elide: Text.ElideRight
    }
}

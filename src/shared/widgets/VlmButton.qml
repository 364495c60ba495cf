pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Velmora

// The focusable accent button. Disabled when it has no action or is loading.
AbstractButton {
    id: control

    // The action: called once per tap or activation; without one the button is disabled.
    property var handler: null
    property bool loading: false
    property bool fullWidth: false
    property bool outlined: false
    // Rings the button as focused while the keys act on it from elsewhere
    // (a player's "Skip Intro" takes OK without taking the focus).
    property bool remoteFocus: false

    readonly property bool actionable: typeof handler === "function" && !loading
    readonly property bool glowing: activeFocus && enabled && !outlined
    readonly property int animationMs: 150

    enabled: actionable
    focusPolicy: Qt.StrongFocus
    leftPadding: AppTheme.buttonPaddingH
    rightPadding: AppTheme.buttonPaddingH
    topPadding: AppTheme.buttonPaddingV
    bottomPadding: AppTheme.buttonPaddingV
    implicitWidth: fullWidth && parent ? parent.width
                                       : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(20, implicitContentHeight) + topPadding + bottomPadding
    font: AppTheme.buttonLabel

    scale: activeFocus ? 1.03 : 1.0
    Behavior on scale {
        NumberAnimation { duration: control.animationMs; easing.type: Easing.OutCubic }
    }

    onClicked: if (actionable) run()
    // Space is the button's own; the remote's other OK keys press it too.
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Space && RemoteKeys.ok(event.key))
            activate(event)
    }

    // Called through a name of its own: a property of type var may hold
    // anything, and the linter asks for a plain function call.
    function run() {
        const action = control.handler
        action()
    }

    function activate(event) {
        event.accepted = true
        if (!event.isAutoRepeat && actionable)
            run()
    }

    background: Item {
        implicitHeight: 48

        RectangularGlow {
            objectName: "glow"
            anchors.fill: parent
            glowRadius: 10
            spread: 0
            cornerRadius: AppTheme.fieldRadius + glowRadius
            color: VlmColors.glow
            opacity: control.glowing ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: control.animationMs } }
        }

        Rectangle {
            objectName: "fill"
            anchors.fill: parent
            radius: AppTheme.fieldRadius
            // An outlined button shows its focus plainly: filled, with a white edge.
            color: !control.outlined ? VlmColors.field
                 : control.activeFocus ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
            border.width: !control.outlined ? 0 : control.activeFocus ? 2 : 1
            border.color: control.outlined && control.activeFocus ? VlmColors.white : VlmColors.accent
            Behavior on color { ColorAnimation { duration: control.animationMs } }
        }

        AccentGradient {
            objectName: "gradient"
            anchors.fill: parent
            radius: AppTheme.fieldRadius
            opacity: !control.outlined && control.enabled ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: control.animationMs } }
        }

        Rectangle {
            anchors.fill: parent
            radius: AppTheme.fieldRadius
            color: VlmColors.white
            opacity: control.pressed ? 0.12 : control.hovered && control.enabled ? 0.05 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }

        FocusRing {
            objectName: "focusRing"
            shown: (control.activeFocus || control.remoteFocus) && control.enabled
            radius: AppTheme.fieldRadius + gap
        }
    }

    contentItem: Item {
        implicitWidth: control.loading ? spinner.implicitWidth : content.implicitWidth
        implicitHeight: Math.max(spinner.implicitHeight, content.implicitHeight)

        VlmSpinner {
            id: spinner
            objectName: "spinner"
            anchors.centerIn: parent
            visible: control.loading
        }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            visible: !control.loading

            Image {
                id: icon
                objectName: "icon"
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                sourceSize.width: 20
                sourceSize.height: 20
                source: control.icon.source
                visible: source != ""
                layer.enabled: visible
                layer.effect: ColorOverlay { color: VlmColors.white }
            }

            Text {
                objectName: "label"
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.enabled ? VlmColors.white : VlmColors.textMuted
            }
        }
    }
}

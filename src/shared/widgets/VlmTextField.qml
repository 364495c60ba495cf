pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// A labelled, filled input field. The enclosing form calls validate(), which
// shows the rule's message under the field.
FocusScope {
    id: field

    property alias text: input.text
    property string label
    property url leadingIcon
    // A button at the right end of the field (a password's eye).
    property Item trailing: null
    property bool hidden: false
    // A function from the text to an error message; "" or null when valid.
    property var validator: null
    property string errorText
    property alias input: input

    signal accepted()

    function validate() {
        const check = validator
        const message = typeof check === "function" ? check(input.text) : null
        errorText = message ? String(message) : ""
        return errorText === ""
    }

    readonly property bool floating: input.activeFocus || input.text.length > 0

    implicitWidth: 320
    implicitHeight: box.height + (errorLabel.visible ? errorLabel.height + 6 : 0)

    Rectangle {
        id: box
        width: parent.width
        height: 56
        radius: AppTheme.fieldRadius
        color: VlmColors.field
        border.width: input.activeFocus ? 2 : 0
        border.color: VlmColors.accent

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onClicked: input.forceActiveFocus()
        }

        Image {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            sourceSize.width: 20
            sourceSize.height: 20
            source: field.leadingIcon
            visible: source != ""
            layer.enabled: visible
            layer.effect: ColorOverlay { color: VlmColors.accent }
        }

        Text {
            id: labelText
            objectName: "label"
            x: input.x
            y: field.floating ? 7 : (box.height - height) / 2
            text: field.label
            color: VlmColors.textSecondary
            font.family: AppTheme.defaultFamily
            font.pixelSize: field.floating ? 12 : 16
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on font.pixelSize { NumberAnimation { duration: 150 } }
        }

        TextInput {
            id: input
            objectName: "input"
            anchors.left: leading.visible ? leading.right : parent.left
            anchors.leftMargin: 12
            anchors.right: trailingSlot.left
            anchors.rightMargin: 8
            y: field.label.length > 0 ? 25 : (box.height - height) / 2
            focus: true
            clip: true
            color: VlmColors.white
            selectionColor: VlmColors.accent
            selectedTextColor: VlmColors.white
            font.family: AppTheme.defaultFamily
            font.pixelSize: 16
            echoMode: field.hidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            onAccepted: field.accepted()
            // In the Tab order, before a trailing button (a password's eye).
            activeFocusOnTab: true
        }

        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: field.trailing ? field.trailing.width : 0
            height: field.trailing ? field.trailing.height : 0
            children: field.trailing ? [field.trailing] : []
        }
    }

    Text {
        id: errorLabel
        objectName: "error"
        anchors.top: box.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.leftMargin: 12
        visible: field.errorText.length > 0
        text: field.errorText
        color: VlmColors.error
        font: AppTheme.bodySmall
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// The provider's servers: a spinner box while they load, then a drop-down.
FocusScope {
    id: root

    property LoginScreen screen: null
    readonly property bool loading: screen?.loadingServers ?? true

    // Up and Down (and Tab) leave the field, as in the rest of the form; the
    // list opens only on OK, and its own arrows choose inside it.
    signal leaveUp()
    signal leaveDown()

    implicitHeight: (loading ? 56 : combo.height) + (errorLabel.visible ? errorLabel.height + 6 : 0)

    Rectangle {
        objectName: "serversLoading"
        width: parent.width
        height: 56
        radius: AppTheme.fieldRadius
        color: VlmColors.field
        visible: root.loading
        VlmSpinner {
            anchors.centerIn: parent
            width: AppTheme.inlineSpinnerSize
            height: AppTheme.inlineSpinnerSize
        }
    }

    ComboBox {
        id: combo
        objectName: "serverCombo"
        width: parent.width
        height: 56
        visible: !root.loading
        focus: true
        model: root.screen?.servers ?? []
        textRole: "title"
        valueRole: "id"
        currentIndex: root.screen?.selectedIndex ?? -1
        onActivated: index => root.screen.selectServer(index)
        // While the list is open, the control's own keys choose in it.
        Keys.onPressed: event => {
            if (combo.popup.visible) {
                event.accepted = false
                return
            }
            switch (event.key) {
            case Qt.Key_Up:
            case Qt.Key_Backtab:
                root.leaveUp()
                break
            case Qt.Key_Down:
            case Qt.Key_Tab:
                root.leaveDown()
                break
            case Qt.Key_Return:
            case Qt.Key_Enter:
                combo.okDown = !event.isAutoRepeat || combo.okDown
                break
            default:
                event.accepted = false
                return
            }
            event.accepted = true
        }
        // OK opens the list when it is let go (the control itself would close
        // it again on the release); a release left over from choosing in the
        // list opens nothing.
        property bool okDown: false
        Keys.onReleased: event => {
            if (combo.popup.visible || (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)) {
                event.accepted = false
                return
            }
            event.accepted = true
            if (combo.okDown && !event.isAutoRepeat) {
                combo.okDown = false
                combo.popup.open()
            }
        }
        font: AppTheme.bodyLarge
        leftPadding: 44

        background: Rectangle {
            radius: AppTheme.fieldRadius
            color: VlmColors.field
            border.width: combo.activeFocus ? 2 : 0
            border.color: VlmColors.accent
            VlmIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "server"
                size: 20
                color: VlmColors.accent
            }
        }
        contentItem: Text {
            leftPadding: 0
            verticalAlignment: Text.AlignVCenter
            text: combo.currentIndex >= 0 ? combo.displayText : "Select a server"
            font: combo.font
            color: combo.currentIndex >= 0 ? VlmColors.white : VlmColors.textSecondary
            elide: Text.ElideRight
        }
        indicator: Text {
            x: combo.width - width - 16
            y: (combo.height - height) / 2
            text: "▾"
            font.pixelSize: 16
            color: VlmColors.textSecondary
        }
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            required property int index
            width: combo.width
            height: 48
            highlighted: combo.highlightedIndex === index
            contentItem: Text {
                text: entry.modelData.title
                font: AppTheme.bodyLarge
                color: entry.index === combo.currentIndex ? VlmColors.accent : VlmColors.white
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: entry.highlighted ? VlmColors.placeholderHighlight : "transparent"
            }
        }
        popup: Popup {
            y: combo.height + 4
            width: combo.width
            implicitHeight: Math.min(contentItem.implicitHeight + 12, 48 * 6 + 12)
            padding: 6
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: combo.popup.visible ? combo.delegateModel : null
                currentIndex: combo.highlightedIndex
            }
            background: Rectangle {
                radius: AppTheme.fieldRadius
                color: VlmColors.surface
                border.width: 1
                border.color: VlmColors.field
            }
        }
    }

    Text {
        id: errorLabel
        objectName: "serverError"
        anchors.top: combo.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.leftMargin: 12
        visible: (root.screen?.serverError ?? "") !== ""
        text: root.screen?.serverError ?? ""
        color: VlmColors.error
        font: AppTheme.bodySmall
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Shows the posted messages at the bottom of the window, one after the other.
// A message with an action carries a button; choosing it ends the message.
// One that answers the user's own press ("Undo") takes the keys while it
// shows: OK chooses, Back (or any other key) lets it go, and the keys go back
// where they were. One that came by itself may name the remote's Play key
// (P on a keyboard), which then chooses it; every other key stays where it was.
Item {
    id: host

    // Over a full picture the messages show at the top, off the subtitles.
    property bool overVideo: false
    property var queue: []
    property var current: null
    // Where the keys were before a message took them.
    property Item keysFrom: null

    // The keys went back but their item is gone (the row that was deleted):
    // the window gives them to the page.
    signal keysLost()

    function showNext() {
        if (current !== null || queue.length === 0)
            return
        current = queue[0]
        queue = queue.slice(1)
        label.text = current.text
        timer.interval = current.timeMs
        timer.restart()
        if (current.takesKeys) {
            host.keysFrom = host.Window.activeFocusItem
            action.forceActiveFocus()
        }
    }

    // `chosen`: an action was taken, the second one when `second`.
    function finish(chosen, second) {
        if (current === null)
            return
        const id = current.id
        current = null
        timer.stop()
        if (action.activeFocus || secondAction.activeFocus) {
            if (host.keysFrom !== null && host.keysFrom.visible)
                host.keysFrom.forceActiveFocus()
            else
                host.keysLost()
        }
        host.keysFrom = null
        if (chosen)
            Notices.choose(id, second === true ? 1 : 0)
        else
            Notices.dismiss(id)
        // Let the fade run before the next message takes the place.
        gap.restart()
    }

    // The keys of an action that has them: OK takes it; with two, Left and
    // Right go between them; Back, or any other key, lets the message go and
    // the keys go back to the page.
    function actionKey(event, second) {
        event.accepted = true
        if (RemoteKeys.ok(event.key)) {
            if (!event.isAutoRepeat)
                host.finish(true, second)
        } else if (secondAction.visible && (event.key === Qt.Key_Left || event.key === Qt.Key_Right)) {
            (event.key === Qt.Key_Right ? secondAction : action).forceActiveFocus()
        } else {
            host.finish(false)
        }
    }

    Connections {
        target: Notices
        function onPosted(id, text, timeMs, actionLabel, takesKeys, byPlayKey, secondLabel) {
            host.queue = host.queue.concat([{ id: id, text: text, timeMs: timeMs, action: actionLabel,
                                              takesKeys: takesKeys, byPlayKey: byPlayKey,
                                              second: secondLabel }])
            host.showNext()
        }
    }

    Shortcut {
        sequences: ["Media Play", "Media Play/Pause", "P"]
        context: Qt.ApplicationShortcut
        enabled: host.current !== null && host.current.byPlayKey === true
        onActivated: host.finish(true)
    }

    Timer {
        id: timer
        onTriggered: host.finish(false)
    }
    Timer {
        id: gap
        interval: 200
        onTriggered: host.showNext()
    }

    Rectangle {
        id: bar
        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        y: host.overVideo ? 32 : host.height - height - 32
        width: Math.min(host.width - 48, content.implicitWidth + 40)
        height: content.implicitHeight + 20
        radius: AppTheme.fieldRadius
        color: VlmColors.surface
        border.width: 1
        border.color: VlmColors.field
        opacity: host.current !== null ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        // The message takes the clicks that land on it, so nothing under it reacts.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 20

            Text {
                id: label
                objectName: "noticeText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, host.width - 220)
                elide: Text.ElideRight
                font: AppTheme.bodyMedium
                color: VlmColors.white
            }
            Text {
                id: action
                objectName: "noticeAction"
                anchors.verticalCenter: parent.verticalCenter
                Keys.onPressed: event => host.actionKey(event, false)
                Rectangle {
                    anchors { left: parent.left; right: parent.right; top: parent.bottom; topMargin: 3 }
                    height: 2
                    radius: 1
                    color: VlmColors.accent
                    visible: action.activeFocus
                }
                visible: host.current !== null && host.current.action !== ""
                text: host.current !== null ? host.current.action : ""
                font: AppTheme.labelLarge
                color: VlmColors.accent

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8 // a finger-sized target
                    cursorShape: Qt.PointingHandCursor
                    onClicked: host.finish(true)
                }
            }
            // A choice's second action, right of the first.
            Text {
                id: secondAction
                objectName: "noticeSecondAction"
                anchors.verticalCenter: parent.verticalCenter
                Keys.onPressed: event => host.actionKey(event, true)
                Rectangle {
                    anchors { left: parent.left; right: parent.right; top: parent.bottom; topMargin: 3 }
                    height: 2
                    radius: 1
                    color: VlmColors.accent
                    visible: secondAction.activeFocus
                }
                visible: host.current !== null && (host.current.second ?? "") !== ""
                text: host.current !== null ? host.current.second ?? "" : ""
                font: AppTheme.labelLarge
                color: VlmColors.accent

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    cursorShape: Qt.PointingHandCursor
                    onClicked: host.finish(true, true)
                }
            }
            // The key that takes it, as a television names it.
            KeyCap {
                objectName: "noticeKey"
                anchors.verticalCenter: parent.verticalCenter
                visible: host.current !== null && host.current.byPlayKey === true
                text: "▶ Play"
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// Shows the PIN gate's prompt over the whole window, one request at a time.
Item {
    id: host

    property var queue: []

    function showNext() {
        if (prompt.opened || queue.length === 0)
            return
        const request = queue[0]
        prompt.requestId = request.id
        prompt.title = request.title
        prompt.open()
    }

    // Qt.callLater, by a name the QML linter of Qt 6.4 takes for a function.
    function later(action) {
        const callLater = Qt.callLater
        callLater(action)
    }

    Connections {
        target: PinGate
        function onPromptRequested(id, title) {
            host.queue = host.queue.concat([{ id: id, title: title }])
            host.showNext()
        }
    }

    PinDialog {
        id: prompt
        objectName: "pinPrompt"
        property int requestId: 0
        enterSubmits: true
        onFinished: accepted => {
            host.queue = host.queue.slice(1)
            PinGate.answer(requestId, accepted)
        }
        onClosed: host.later(host.showNext)
    }
}

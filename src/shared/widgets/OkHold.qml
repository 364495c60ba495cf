import QtQuick

// OK as a remote sends it: a short press, or a hold timed from its first
// key-down. X11's auto-repeat sometimes sends a release and a press not
// flagged as repeat in the middle of a hold: a release counts only when no
// press follows within the stray gap. A hold that reached the long press
// does nothing more when it ends.
QtObject {
    id: hold

    property int longPressMs: 1200
    property int strayGapMs: 100
    property bool held: false
    property bool done: false

    signal shortPress()
    signal longPress()

    function press(event) {
        event.accepted = true
        if (releaseTimer.running) {
            releaseTimer.stop() // a stray pair: the hold goes on
            if (!longTimer.running)
                reachLong()
        } else if (!held) {
            held = true
            done = false
            longTimer.restart()
        }
    }

    function release(event) {
        if (event.isAutoRepeat)
            return
        event.accepted = true
        if (held)
            releaseTimer.restart()
    }

    function reachLong() {
        if (held && !done && !releaseTimer.running) {
            done = true
            longPress()
        }
    }

    function end() {
        longTimer.stop()
        const wasDone = done
        held = false
        done = false
        if (!wasDone)
            shortPress()
    }

    property Timer longTimer: Timer {
        interval: hold.longPressMs
        onTriggered: hold.reachLong()
    }
    property Timer releaseTimer: Timer {
        interval: hold.strayGapMs
        onTriggered: hold.end()
    }
}

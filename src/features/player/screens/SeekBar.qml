pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// Position in milliseconds from 0 to the duration. A drag moves the handle
// and seeks where it is let go; the overlay stays up meanwhile.
Slider {
    id: bar

    property PlayerScreen screen: null

    focusPolicy: Qt.NoFocus
    from: 0
    to: Math.max(1, (screen?.duration ?? 0) * 1000)
    stepSize: 0
    live: true

    Binding on value {
        when: !bar.pressed
        value: Math.min(Math.max(0, (bar.screen?.position ?? 0) * 1000), bar.to)
        restoreMode: Binding.RestoreNone
    }
    // Where the handle was let go, kept apart from `value`, which follows the
    // position again as soon as the bar is released.
    property real target: 0
    onMoved: target = value
    onPressedChanged: {
        if (pressed)
            target = value
        else
            screen?.seekTo(Math.round(target))
    }

    background: Rectangle {
        x: bar.leftPadding
        y: bar.topPadding + bar.availableHeight / 2 - height / 2
        width: bar.availableWidth
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.25)

        AccentGradient {
            width: bar.visualPosition * parent.width
            height: parent.height
            radius: 2
        }
    }

    handle: Rectangle {
        x: bar.leftPadding + bar.visualPosition * (bar.availableWidth - width)
        y: bar.topPadding + bar.availableHeight / 2 - height / 2
        width: bar.pressed ? 18 : 14
        height: width
        radius: width / 2
        color: VlmColors.white
        Behavior on width { NumberAnimation { duration: 120 } }
    }
}

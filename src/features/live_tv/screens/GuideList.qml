pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// One row per channel: the channel cell, then its programmes in the time
// window, with the line of the present moment over them all.
Item {
    id: guide

    property LiveTvScreen screen: null
    readonly property real pixelsPerMinute: Math.max(0, (width - AppTheme.guideChannelColumn) / AppTheme.guideWindowMinutes)

    function scrollToRow(index) {
        const target = Math.max(0, Math.min(index * AppTheme.guideRowHeight - 120, list.contentHeight - list.height))
        scroll.to = target
        scroll.restart()
    }

    VlmSpinner {
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: guide.screen?.channelsLoading ?? false
    }
    // Nothing to show: an empty category, or the reason its list is missing
    // with Retry (OK on the guide presses it; the keys stay with the guide).
    Column {
        anchors.centerIn: parent
        spacing: 16
        visible: guide.screen !== null && !guide.screen.channelsLoading && guide.screen.channelCount === 0
                 && !guide.screen.loading
        Text {
            objectName: "noChannels"
            anchors.horizontalCenter: parent.horizontalCenter
            text: guide.screen?.channelsError || "No channels in this category"
            font: AppTheme.bodyLarge
            color: VlmColors.textSecondary
        }
        VlmButton {
            objectName: "retryChannels"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: (guide.screen?.channelsError ?? "") !== ""
            focusPolicy: Qt.NoFocus
            text: "Retry"
            icon.source: "qrc:/icons/refresh.svg"
            handler: () => guide.screen.retryChannels()
        }
    }

    ListView {
        id: list
        objectName: "guideList"
        anchors.fill: parent
        clip: true
        visible: guide.screen !== null && !guide.screen.channelsLoading
        model: guide.screen ? guide.screen.rows : null
        boundsBehavior: Flickable.StopAtBounds
        // The screen asks for the guide of the rows in view, and of none long
        // scrolled past.
        function reportRows() {
            if (!guide.screen || list.count === 0)
                return
            const top = list.contentY - list.originY
            guide.screen.showRows(Math.floor(top / AppTheme.guideRowHeight),
                                  Math.floor((top + list.height - 1) / AppTheme.guideRowHeight))
        }
        onContentYChanged: reportRows()
        onHeightChanged: reportRows()
        onCountChanged: reportRows()
        // Through time by the pointer: the wheel with Shift, or sideways.
        WheelHandler {
            acceptedModifiers: Qt.ShiftModifier
            onWheel: event => {
                const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                if (delta !== 0)
                    guide.screen.shiftWindow(delta > 0 ? -1 : 1)
            }
        }
        WheelHandler {
            orientation: Qt.Horizontal
            onWheel: event => {
                if (event.angleDelta.x !== 0)
                    guide.screen.shiftWindow(event.angleDelta.x > 0 ? -1 : 1)
            }
        }
        delegate: GuideRow {
            width: list.width
            screen: guide.screen
            pixelsPerMinute: guide.pixelsPerMinute
        }
        NumberAnimation on contentY {
            id: scroll
            running: false
            duration: 180
            easing.type: Easing.OutCubic
        }
    }

    Rectangle {
        objectName: "nowLine"
        width: 2
        height: list.height
        color: VlmColors.accent
        opacity: 0.8
        // Only while now is inside the window: moved along a row, it may not be.
        visible: list.visible && guide.screen !== null && guide.screen.channelCount > 0
                 && guide.screen.nowMinutes >= 0 && guide.screen.nowMinutes <= AppTheme.guideWindowMinutes
        x: AppTheme.guideChannelColumn + (guide.screen ? guide.screen.nowMinutes : 0) * guide.pixelsPerMinute
    }
}

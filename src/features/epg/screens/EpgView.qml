pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// "/epg": the TV guide of every channel the backend knows. Up/Down move
// between channels, OK plays one, Left/Right move the time bar by an hour
// (Left at its start reaches the sidebar), Back reaches the sidebar.
ScreenPage {
    id: page

    required property EpgScreen screen

    readonly property int step: 320
    readonly property int barWidth: AppTheme.guidePageHalfHours * AppTheme.guidePageHalfHourWidth
    property real scrollX: 0

    Component.onCompleted: {
        page.screen.open()
        page.forceActiveFocus()
    }
    onActiveFocusChanged: if (activeFocus) list.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    PageSpinner { visible: page.screen.loading }

    Item {
        id: header
        visible: !page.screen.loading
        width: parent.width
        height: 72
        PageTitle {
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            text: "TV Guide"
        }
        Text {
            objectName: "epgCount"
            anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            text: page.screen.channelCount + " channels"
            font: AppTheme.bodyMedium
            color: VlmColors.textSecondary
        }
    }

    Item {
        id: timeBar
        visible: !page.screen.loading
        anchors { top: header.bottom; left: parent.left; right: parent.right }
        height: 40
        Item {
            anchors { fill: parent; leftMargin: 200 }
            clip: true
            Repeater {
                model: page.screen.timeLabels
                delegate: Text {
                    required property int index
                    required property string modelData
                    x: index * AppTheme.guidePageHalfHourWidth - page.scrollX + 8
                    width: AppTheme.guidePageHalfHourWidth
                    height: 40
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font: AppTheme.bodySmall
                    color: VlmColors.textSecondary
                }
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VlmColors.field }
    }

    ListView {
        id: list
        objectName: "epgRows"
        anchors { top: timeBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        focus: true
        model: page.screen.rows
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 64
        preferredHighlightEnd: height - 64
        highlightMoveDuration: 120
        // Rows that arrive after the list was made start on the first one.
        onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
        delegate: EpgRowView {
            width: list.width
            focus: ListView.isCurrentItem
            objectName: "epgRow" + index
            scrollX: page.scrollX
            onClicked: {
                list.currentIndex = index
                page.screen.play(index)
            }
            Keys.onPressed: event => {
                if (RemoteKeys.ok(event.key)) {
                    event.accepted = true
                    if (!event.isAutoRepeat)
                        page.screen.play(index)
                }
            }
        }
        Keys.onPressed: event => {
            const room = Math.max(0, page.barWidth - (list.width - 200))
            if (event.key === Qt.Key_Right) {
                event.accepted = true
                page.scrollX = Math.min(room, page.scrollX + page.step)
            } else if (event.key === Qt.Key_Left && page.scrollX > 0) {
                event.accepted = true
                page.scrollX = Math.max(0, page.scrollX - page.step)
            }
        }
        WheelHandler {
            orientation: Qt.Horizontal
            onWheel: event => {
                const room = Math.max(0, page.barWidth - (list.width - 200))
                page.scrollX = Math.max(0, Math.min(room, page.scrollX - event.angleDelta.x))
            }
        }
    }
}

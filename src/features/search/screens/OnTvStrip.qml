pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "On TV": the guide's programmes whose titles match, as one row of cards
// (on now first, then later today, this week, and ended ones to watch from
// catch-up). Left/Right move along it (a held key stops at the ends, a
// fresh Left at the first card reaches the sidebar), OK acts on the card,
// Up and Down leave it (`up`, `down`).
FocusScope {
    id: strip

    required property OnTvModel model
    readonly property int count: list.count

    signal opened(int index)
    signal up()
    signal down()

    implicitHeight: count > 0 ? header.height + list.height + 8 : 0
    visible: count > 0

    function enter() {
        if (list.currentIndex < 0 || list.currentIndex >= list.count)
            list.currentIndex = 0
        list.forceActiveFocus()
    }

    RowHeader {
        id: header
        width: parent.width
        title: "On TV"
    }

    ListView {
        id: list
        objectName: "onTvList"
        anchors { top: header.bottom; left: parent.left; right: parent.right }
        height: AppTheme.onTvCardHeight + 2 * AppTheme.focusRingGap + 2 * AppTheme.focusRingWidth + 4
        orientation: ListView.Horizontal
        leftMargin: 24
        rightMargin: 24
        spacing: 14
        clip: true
        focus: true
        model: strip.model
        currentIndex: 0
        keyNavigationEnabled: false
        highlightMoveDuration: 120
        preferredHighlightBegin: 24
        preferredHighlightEnd: width - 24
        highlightRangeMode: ListView.ApplyRange
        onCountChanged: if (currentIndex >= count) currentIndex = count - 1

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Right) {
                event.accepted = true
                if (list.currentIndex < list.count - 1)
                    list.currentIndex++
            } else if (event.key === Qt.Key_Left) {
                // A fresh Left at the first card goes on to the sidebar.
                if (list.currentIndex > 0) {
                    event.accepted = true
                    list.currentIndex--
                } else {
                    event.accepted = event.isAutoRepeat
                }
            } else if (event.key === Qt.Key_Up) {
                event.accepted = true
                strip.up()
            } else if (event.key === Qt.Key_Down) {
                event.accepted = true
                strip.down()
            } else if (RemoteKeys.ok(event.key)) {
                event.accepted = true
                if (!event.isAutoRepeat)
                    strip.opened(list.currentIndex)
            }
        }

        delegate: Rectangle {
            id: card

            required property int index
            required property string group
            required property string title
            required property string channel
            required property int number
            required property string logo
            required property string time
            required property bool onNow
            required property bool catchup

            readonly property bool focused: ListView.isCurrentItem && list.activeFocus

            objectName: "onTv" + index
            y: AppTheme.focusRingGap + AppTheme.focusRingWidth
            width: AppTheme.onTvCardWidth
            height: AppTheme.onTvCardHeight
            radius: 10
            color: hover.hovered || focused ? VlmColors.surface : VlmColors.card

            FocusRing {
                shown: card.focused
                radius: card.radius + gap
            }
            HoverHandler { id: hover }
            TapHandler {
                onTapped: {
                    list.currentIndex = card.index
                    strip.opened(card.index)
                }
            }

            Row {
                id: channelLine
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                spacing: 8
                height: 28
                Rectangle {
                    width: 28
                    height: 28
                    radius: 5
                    color: VlmColors.field
                    Image {
                        id: logoImage
                        anchors.fill: parent
                        anchors.margins: 2
                        fillMode: Image.PreserveAspectFit
                        sourceSize.width: 64
                        source: card.logo ? "image://net/" + encodeURIComponent(card.logo) : ""
                        asynchronous: true
                    }
                    VlmIcon {
                        anchors.centerIn: parent
                        size: 16
                        name: "live_tv"
                        color: VlmColors.textMuted
                        visible: logoImage.status !== Image.Ready || logoImage.implicitWidth === 0
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: channelLine.width - 36
                    text: card.number + "  " + card.channel
                    font: AppTheme.bodySmall
                    color: VlmColors.textSecondary
                    elide: Text.ElideRight
                }
            }
            Text {
                id: titleText
                anchors { left: parent.left; right: parent.right; top: channelLine.bottom; topMargin: 8; leftMargin: 12; rightMargin: 12 }
                text: card.title
                font: AppTheme.titleSmall
                color: VlmColors.white
                elide: Text.ElideRight
            }
            Row {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 12
                    height: 20
                    radius: 4
                    color: card.onNow ? VlmColors.error : card.catchup ? VlmColors.accentTint : VlmColors.field
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: card.group.toUpperCase()
                        font.family: AppTheme.bodySmall.family
                        font.pixelSize: 11
                        font.bold: true
                        color: VlmColors.white
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.time
                    font: AppTheme.bodySmall
                    color: VlmColors.textMuted
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// "/loading": a pulsing logo and the progress of the category fetch, or the
// failure with "Retry".
ScreenPage {
    id: page

    required property LoadingScreen screen

    Component.onCompleted: page.screen.start()
    Component.onDestruction: page.screen.close()

    // Under the background, never seen: a guide row drawn here makes the GL
    // shaders live TV's first frame needs while this page waits, which a
    // software rasteriser compiles the first time (on a first start, that
    // frame took over 100 ms).
    Row {
        objectName: "shaderWarmUp"
        y: AppTheme.guideRowHeight
        spacing: 4
        // A focused programme, an ended one, a logo.
        Repeater {
            model: 2
            delegate: Rectangle {
                required property int index
                width: 160
                height: 40
                radius: 4
                clip: true
                color: index === 0 ? VlmColors.accentFocus
                                   : Qt.rgba(VlmColors.card.r, VlmColors.card.g, VlmColors.card.b, 0.5)
                border.width: index === 0 ? 1.5 : 0
                border.color: VlmColors.accent
                Text {
                    anchors.centerIn: parent
                    text: "Velmora 09:30"
                    font.family: AppTheme.defaultFamily
                    font.pixelSize: 14
                    color: VlmColors.white
                }
            }
        }
        Image {
            width: 36
            height: 36
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 96
            source: "qrc:/assets/images/logo.png"
        }
    }
    GuideRow {
        width: page.width
        index: 0
        number: 1
        name: "Velmora"
        logo: ""
        favorite: true
        locked: true
        archive: true
        focused: true
        guideLoading: false
        programmes: []
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    Column {
        objectName: "loadingView"
        anchors.centerIn: parent
        spacing: 14
        visible: !page.screen.failed

        LogoTile {
            id: tile
            anchors.horizontalCenter: parent.horizontalCenter
            size: 84
            SequentialAnimation on scale {
                loops: Animation.Infinite
                running: page.visible
                NumberAnimation { from: 0.9; to: 1.05; duration: 2000; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1.05; to: 0.9; duration: 2000; easing.type: Easing.InOutQuad }
            }
        }
        Item { width: 1; height: 10 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "VELMORA TV"
            font: AppTheme.displaySmall
            color: VlmColors.white
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Downloading content"
            font: AppTheme.titleMedium
            color: VlmColors.white
        }
        Text {
            objectName: "statusText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.screen.statusText
            font: AppTheme.bodyMedium
            color: VlmColors.textSecondary
        }
        Rectangle {
            objectName: "progressBar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 320
            height: 6
            radius: 3
            color: VlmColors.field
            AccentGradient {
                width: parent.width * page.screen.progress
                height: parent.height
                radius: 3
                Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            }
        }
        Text {
            objectName: "percentText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.screen.percentText
            font: AppTheme.labelLarge
            color: VlmColors.textSecondary
        }
    }

    Column {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(520, page.width - 80)
        spacing: 18
        visible: page.screen.failed
        onVisibleChanged: if (visible) retryButton.forceActiveFocus()

        VlmIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 56
            color: VlmColors.error
        }
        Text {
            objectName: "errorText"
            width: parent.width
            text: page.screen.errorText
            font: AppTheme.bodyLarge
            color: VlmColors.white
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        VlmButton {
            id: retryButton
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Retry"
            icon.source: "qrc:/icons/refresh.svg"
            handler: () => page.screen.retry()
        }
    }
}

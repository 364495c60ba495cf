pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// "/profiles": signed out, the phone's QR code and the form (sign in, or
// create a profile); signed in, the profile with "Sync now" and "Sign out".
// Up/Down move between the fields and buttons, OK presses, Back leaves.
ScreenPage {
    id: page

    // Qt.callLater, by a name the QML linter of Qt 6.4 takes for a function.
    function later(action) {
        const callLater = Qt.callLater
        callLater(action)
    }

    required property ProfileScreen screen
    Connections {
        target: page.screen
        // The keys move only when the view does.
        function onProfileChanged() {
            if (page.screen.signedIn === page.shownSignedIn)
                return
            page.shownSignedIn = page.screen.signedIn
            page.later(page.focusFirst)
        }
    }
    // Whether the keys were last placed for the signed-in page. Set, not
    // bound: a binding would follow the screen before the handler above looks.
    property bool shownSignedIn: false

    Component.onCompleted: {
        page.shownSignedIn = page.screen.signedIn
        page.screen.open()
        page.forceActiveFocus()
    }
    onActiveFocusChanged: if (activeFocus) page.focusFirst()

    function focusFirst() {
        if (page.screen.signedIn)
            syncButton.forceActiveFocus()
        else if (page.screen.createMode)
            displayName.input.forceActiveFocus()
        else
            username.input.forceActiveFocus()
    }
    function leave() { page.screen.back() }
    function submit() { page.screen.submit(username.text, password.text, displayName.text) }

    Keys.onPressed: event => {
        if (RemoteKeys.back(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                page.leave()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    SettingsTopBar {
        id: topBar
        width: parent.width
        title: "Profile"
        onBack: page.leave()
    }

    Flickable {
        id: scroller
        anchors { top: topBar.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        contentHeight: Math.max(height, body.implicitHeight + 56)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: body
            y: 28
            width: Math.min(460, scroller.width - 56)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            // Signed out.
            Text {
                visible: !page.screen.signedIn
                text: "Sync across devices"
                font.family: AppTheme.displayFamily
                font.pixelSize: 22
                font.bold: true
                color: VlmColors.white
            }
            Text {
                visible: !page.screen.signedIn
                Layout.fillWidth: true
                text: "Optional. Sign in to a Velmora profile and your Continue Watching, favorites and collections follow you to any device. You can keep watching without one."
                wrapMode: Text.Wrap
                font: AppTheme.bodyMedium
                color: VlmColors.textSecondary
            }
            RowLayout {
                visible: !page.screen.signedIn
                Layout.fillWidth: true
                spacing: 18
                Rectangle {
                    implicitWidth: 116
                    implicitHeight: 116
                    radius: AppTheme.cardRadius
                    color: VlmColors.surface
                    VlmSpinner {
                        anchors.centerIn: parent
                        width: 96
                        height: 96
                        strokeWidth: 3
                        visible: page.screen.qrPayload === ""
                    }
                    QrCodeItem {
                        objectName: "profileQr"
                        anchors.centerIn: parent
                        width: 96
                        height: 96
                        margin: 10
                        text: page.screen.qrPayload
                        visible: page.screen.qrPayload !== ""
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 8
                    Text {
                        text: "Set up from your phone"
                        font: AppTheme.titleMedium
                        color: VlmColors.white
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Scan with your phone camera to sign up or sign in. Your TV links automatically."
                        wrapMode: Text.Wrap
                        font: AppTheme.bodySmall
                        color: VlmColors.textSecondary
                    }
                }
            }
            RowLayout {
                visible: !page.screen.signedIn
                Layout.fillWidth: true
                spacing: 12
                Rectangle { Layout.fillWidth: true; height: 1; color: VlmColors.field }
                Text { text: "OR"; font: AppTheme.bodySmall; color: VlmColors.textMuted }
                Rectangle { Layout.fillWidth: true; height: 1; color: VlmColors.field }
            }
            VlmTextField {
                id: displayName
                objectName: "profileDisplayName"
                visible: !page.screen.signedIn && page.screen.createMode
                Layout.fillWidth: true
                label: "Display name"
                leadingIcon: "qrc:/icons/badge.svg"
                KeyNavigation.down: username.input
                onAccepted: username.input.forceActiveFocus()
            }
            VlmTextField {
                id: username
                objectName: "profileUsername"
                visible: !page.screen.signedIn
                Layout.fillWidth: true
                label: "Username"
                leadingIcon: "qrc:/icons/person.svg"
                KeyNavigation.up: page.screen.createMode ? displayName.input : null
                KeyNavigation.down: password.input
                onAccepted: password.input.forceActiveFocus()
            }
            VlmTextField {
                id: password
                objectName: "profilePassword"
                visible: !page.screen.signedIn
                Layout.fillWidth: true
                label: "Password"
                leadingIcon: "qrc:/icons/lock.svg"
                hidden: true
                KeyNavigation.up: username.input
                KeyNavigation.down: submitButton
                onAccepted: page.submit()
            }
            Text {
                objectName: "profileError"
                visible: !page.screen.signedIn && page.screen.errorText !== ""
                Layout.fillWidth: true
                text: page.screen.errorText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: VlmColors.error
            }
            VlmButton {
                id: submitButton
                objectName: "profileSubmit"
                visible: !page.screen.signedIn
                Layout.fillWidth: true
                text: page.screen.createMode ? "Create profile" : "Sign in"
                loading: page.screen.busy
                handler: () => page.submit()
                KeyNavigation.up: password.input
                KeyNavigation.down: modeButton
            }
            AbstractButton {
                id: modeButton
                objectName: "profileMode"
                visible: !page.screen.signedIn
                Layout.alignment: Qt.AlignHCenter
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                padding: 8
                onClicked: {
                    page.screen.toggleMode()
                    modeButton.forceActiveFocus()
                }
                Keys.onPressed: event => {
                    if (RemoteKeys.ok(event.key)) {
                        event.accepted = true
                        if (!event.isAutoRepeat)
                            modeButton.clicked()
                    }
                }
                KeyNavigation.up: submitButton
                background: Rectangle {
                    radius: 8
                    color: modeButton.activeFocus || modeButton.hovered ? VlmColors.field : "transparent"
                    border.width: modeButton.activeFocus ? 2 : 0
                    border.color: VlmColors.white
                }
                contentItem: Text {
                    text: page.screen.createMode ? "Have a profile? Sign in" : "New here? Create a profile"
                    font: AppTheme.bodyMedium
                    color: VlmColors.accent
                }
            }

            // Signed in.
            Item {
                visible: page.screen.signedIn
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                implicitWidth: 84
                implicitHeight: 84
                RadialGlow {
                    anchors.centerIn: parent
                    width: 144
                    height: 144
                }
                AccentGradient {
                    anchors.fill: parent
                    radius: 42
                }
                VlmIcon {
                    anchors.centerIn: parent
                    name: "person"
                    size: 40
                }
            }
            Text {
                objectName: "profileName"
                visible: page.screen.signedIn
                Layout.alignment: Qt.AlignHCenter
                text: page.screen.profileName
                font.family: AppTheme.displayFamily
                font.pixelSize: 24
                font.bold: true
                color: VlmColors.white
            }
            Text {
                visible: page.screen.signedIn
                Layout.alignment: Qt.AlignHCenter
                text: "Your watchlist & progress sync across devices"
                font: AppTheme.bodyMedium
                color: VlmColors.textSecondary
            }
            RowLayout {
                visible: page.screen.signedIn
                Layout.fillWidth: true
                Layout.topMargin: 12
                spacing: 12
                VlmButton {
                    id: syncButton
                    objectName: "syncNow"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Sync now"
                    icon.source: "qrc:/icons/sync.svg"
                    loading: page.screen.syncing
                    handler: () => page.screen.syncNow()
                    KeyNavigation.right: signOutButton
                }
                VlmButton {
                    id: signOutButton
                    objectName: "profileSignOut"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    outlined: true
                    text: "Sign out"
                    icon.source: "qrc:/icons/logout.svg"
                    handler: () => page.screen.signOut()
                    KeyNavigation.left: syncButton
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// "/login": the brand panel on wide windows, then the sign-in form with the
// phone sign-in panel under it.
ScreenPage {
    id: page

    readonly property bool showBrand: width > 850

    required property LoginScreen screen

    Component.onCompleted: {
        username.forceActiveFocus()
        page.screen.open() // may settle the server list at once
    }
    Component.onDestruction: page.screen.close()

    // What Down from the server list reaches: the address when the server or
    // playlist is typed in, the remove button for a kept one, else the user
    // name (a playlist has none: Sign In).
    readonly property bool typingAddress: page.screen.otherSelected || page.screen.playlistSelected
    function above() {
        if (page.typingAddress)
            return guide.input
        if (page.screen.localSelected)
            return removeServer
        return server
    }
    function below() {
        if (page.typingAddress)
            return address.input
        if (page.screen.localSelected)
            return removeServer
        return page.firstOfAccount()
    }
    // What follows the server's part going down.
    function firstOfAccount() {
        return page.screen.accountless ? signInButton : username.input
    }

    // With no server to choose (the list holds only "Other server…" and
    // "Playlist (M3U)…"), the address is asked first.
    readonly property bool addressFirst: !page.screen.loadingServers && page.screen.otherSelected
                                         && page.screen.servers.length === 2
    onAddressFirstChanged: {
        if (addressFirst && username.text === "")
            address.input.forceActiveFocus()
    }

    Connections {
        target: page.screen
        function onFill(name, secret) {
            username.text = name
            password.text = secret
            if (secret === "")
                password.forceActiveFocus()
        }
    }

    // A saved login is one press away: it takes the first focus while the
    // form is untouched.
    readonly property int savedCount: page.screen.savedLogins.count
    onSavedCountChanged: {
        if (savedCount > 0 && username.text === "" && username.focus)
            savedList.itemAt(0).forceActiveFocus()
    }
    function lastSaved() {
        return savedCount > 0 ? savedList.itemAt(savedCount - 1) : server
    }

    Rectangle {
        anchors.fill: parent
        color: VlmColors.background
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        BrandPanel {
            objectName: "brandPanel"
            visible: page.showBrand
            Layout.fillHeight: true
            Layout.preferredWidth: page.width / 2
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: Math.max(height, form.implicitHeight + 80)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            // The arrows may reach a field below the fold (ten saved logins
            // push the form down): the form scrolls to show it.
            Connections {
                target: page.Window.window
                function onActiveFocusItemChanged() {
                    const item = page.Window.activeFocusItem
                    let inForm = false
                    for (let up = item; up && !inForm; up = up.parent)
                        inForm = up === form
                    if (!inForm)
                        return
                    const top = item.mapToItem(scroller.contentItem, 0, 0).y - 24
                    const bottom = top + item.height + 48
                    if (top < scroller.contentY)
                        scroller.contentY = Math.max(0, top)
                    else if (bottom > scroller.contentY + scroller.height)
                        scroller.contentY = Math.min(bottom - scroller.height,
                                                     scroller.contentHeight - scroller.height)
                }
            }

            ColumnLayout {
                id: form
                objectName: "form"
                width: Math.min(460, scroller.width - 80)
                x: (scroller.width - width) / 2
                y: Math.max(40, (scroller.contentHeight - implicitHeight) / 2)
                spacing: 0

                Text {
                    text: "Sign In"
                    font: AppTheme.headlineLarge
                    color: VlmColors.white
                }
                Text {
                    Layout.topMargin: 6
                    Layout.fillWidth: true
                    text: page.savedCount > 0
                          ? "Choose a saved login, or select your server and enter your credentials"
                          : "Select your server and enter your credentials"
                    font: AppTheme.bodyMedium
                    color: VlmColors.textSecondary
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.topMargin: 28
                    visible: page.savedCount > 0
                    text: "SAVED LOGINS"
                    font.family: AppTheme.defaultFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                    color: VlmColors.textSecondary
                }
                Repeater {
                    id: savedList
                    model: page.screen.savedLogins
                    delegate: VlmButton {
                        id: saved
                        required property int index
                        required property string username
                        required property string serverTitle
                        required property bool playlist
                        objectName: "savedLogin" + index
                        Layout.topMargin: index === 0 ? 8 : 6
                        Layout.fillWidth: true
                        outlined: true
                        text: serverTitle === "" ? username : username + " / " + serverTitle
                        icon.source: playlist ? "qrc:/icons/playlist.svg" : "qrc:/icons/person.svg"
                        handler: DemoStatus.preparing ? null : () => page.screen.signInSaved(saved.index)
                        Keys.onUpPressed: {
                            if (index > 0)
                                savedList.itemAt(index - 1).forceActiveFocus()
                        }
                        Keys.onDownPressed: {
                            if (index + 1 < page.savedCount)
                                savedList.itemAt(index + 1).forceActiveFocus()
                            else
                                server.forceActiveFocus()
                        }
                    }
                }
                Text {
                    Layout.topMargin: 28
                    text: "SERVER"
                    font.family: AppTheme.defaultFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                    color: VlmColors.textSecondary
                }
                ServerDropdown {
                    id: server
                    objectName: "serverDropdown"
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    screen: page.screen
                    onLeaveDown: page.below().forceActiveFocus()
                    onLeaveUp: page.lastSaved().forceActiveFocus()
                }
                // "Other server…": where the panel answers, and its guide;
                // "Playlist (M3U)…": where the playlist is, a web address or
                // a file (typed, or chosen with the mouse).
                VlmTextField {
                    id: address
                    objectName: "serverAddress"
                    visible: page.typingAddress
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    label: page.screen.playlistSelected ? "Playlist address or file path"
                                                        : "Server address (http://host:port)"
                    leadingIcon: page.screen.playlistSelected ? "qrc:/icons/playlist.svg"
                                                              : "qrc:/icons/server.svg"
                    errorText: page.screen.addressError
                    input.inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    KeyNavigation.up: server
                    KeyNavigation.down: guide.input
                    onAccepted: guide.forceActiveFocus()
                    trailing: AbstractButton {
                        id: chooseFile
                        objectName: "chooseFileButton"
                        visible: page.screen.playlistSelected
                        width: visible ? 36 : 0
                        height: 36
                        focusPolicy: Qt.TabFocus
                        onClicked: fileChooser.open()
                        contentItem: VlmIcon {
                            name: "folder"
                            size: 20
                            color: VlmColors.textSecondary
                        }
                        background: Rectangle {
                            radius: width / 2
                            color: VlmColors.white
                            opacity: chooseFile.hovered || chooseFile.activeFocus ? 0.14 : 0
                        }
                    }
                }
                PlaylistFileChooser {
                    id: fileChooser
                    objectName: "playlistChooser"
                    startFolder: page.screen.homeFolder
                    onChosen: path => {
                        address.text = path
                        address.input.forceActiveFocus()
                    }
                }
                VlmTextField {
                    id: guide
                    objectName: "guideAddress"
                    visible: page.typingAddress
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    label: "Guide address (optional)"
                    leadingIcon: "qrc:/icons/tv.svg"
                    errorText: page.screen.guideError
                    input.inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    KeyNavigation.up: address.input
                    // Not KeyNavigation: it would make itself the user name's
                    // way up even while hidden.
                    Keys.onDownPressed: page.firstOfAccount().forceActiveFocus()
                    onAccepted: {
                        if (page.screen.accountless)
                            signInButton.run()
                        else
                            username.forceActiveFocus()
                    }
                }
                // A typed-in server can be taken off the list again.
                VlmButton {
                    id: removeServer
                    objectName: "removeServerButton"
                    visible: page.screen.localSelected
                    Layout.topMargin: 12
                    Layout.alignment: Qt.AlignRight
                    outlined: true
                    text: "Remove this server"
                    icon.source: "qrc:/icons/delete.svg"
                    handler: () => {
                        page.screen.removeSelectedServer()
                        server.forceActiveFocus()
                    }
                    KeyNavigation.up: server
                    Keys.onDownPressed: page.firstOfAccount().forceActiveFocus()
                }
                VlmTextField {
                    id: username
                    objectName: "username"
                    visible: !page.screen.accountless
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    label: "Username"
                    leadingIcon: "qrc:/icons/person.svg"
                    errorText: page.screen.usernameError
                    // The arrows land in the text, never in the eye the field held last.
                    // Not KeyNavigation up: it would make the user name the
                    // guide's way down, even while a playlist hides it.
                    Keys.onUpPressed: page.above().forceActiveFocus()
                    KeyNavigation.down: password.input
                    onAccepted: password.forceActiveFocus()
                }
                VlmTextField {
                    id: password
                    objectName: "password"
                    visible: !page.screen.accountless
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    label: "Password"
                    leadingIcon: "qrc:/icons/lock.svg"
                    hidden: page.screen.passwordHidden
                    errorText: page.screen.passwordError
                    KeyNavigation.up: username.input
                    KeyNavigation.down: signInButton
                    onAccepted: signInButton.run()
                    trailing: AbstractButton {
                        objectName: "revealButton"
                        width: 36
                        height: 36
                        focusPolicy: Qt.TabFocus
                        onClicked: page.screen.togglePasswordHidden()
                        contentItem: VlmIcon {
                            name: page.screen.passwordHidden ? "eye" : "eye_off"
                            size: 20
                            color: VlmColors.textSecondary
                        }
                        background: Rectangle {
                            radius: width / 2
                            color: VlmColors.white
                            opacity: parent.activeFocus ? 0.14 : 0
                        }
                    }
                }
                ErrorBox {
                    objectName: "errorBox"
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    visible: page.screen.errorText !== ""
                    text: page.screen.errorText
                }
                // The demo's first start makes its videos behind the window:
                // signing in waits for them.
                Text {
                    objectName: "demoStatus"
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    visible: DemoStatus.text !== ""
                    text: DemoStatus.text
                    wrapMode: Text.Wrap
                    font: AppTheme.bodyMedium
                    color: DemoStatus.preparing ? VlmColors.textSecondary : VlmColors.error
                }
                VlmButton {
                    id: signInButton
                    objectName: "signInButton"
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    text: "Sign In"
                    icon.source: "qrc:/icons/login.svg"
                    loading: page.screen.busy
                    handler: DemoStatus.preparing ? null
                                                  : () => page.screen.signIn(username.text, password.text,
                                                                             address.text, guide.text)
                    Keys.onUpPressed: (page.screen.accountless ? page.above() : password.input).forceActiveFocus()
                }
                OrDivider {
                    visible: page.screen.phoneSignIn
                    Layout.topMargin: 28
                    Layout.fillWidth: true
                }
                PhoneSignInPanel {
                    objectName: "phonePanel"
                    visible: page.screen.phoneSignIn
                    Layout.topMargin: 28
                    Layout.fillWidth: true
                    payload: page.screen.qrPayload
                    status: page.screen.qrStatus
                }
            }
        }
    }
}

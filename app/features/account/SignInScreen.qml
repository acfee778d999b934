import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Account
import Orvantis.Ui

// The sign-in screen in its three forms: sign-in, registration, and sign-in
// with a subscription link. Every decision is the controller's; this file
// lays the form out and passes the fields on.
//
// Object names a test drives:
//   signInScreen                          the screen
//   signInBack                            back (only when opened on top of a page)
//   signInTitle, signInIntro
//   signInModeSignIn, signInModeRegister  the two-part mode switch (outside link mode)
//   signInLinkField                       subscription link or code (link mode)
//   signInNameField                       name (registration)
//   signInInvitedButton, signInInviteField   "I was invited" and the invite code (registration)
//   signInEmailField, signInPasswordField, signInPasswordToggle
//   signInTerms, signInPrivacy            the two boxes (registration)
//   signInTermsLink, signInPrivacyLink
//   signInError, signInNotice, signInStorageNote
//   signInSubmit                          the main button
//   signInBusy                            the progress shown instead of it
//   signInForgot                          "Forgot your password?" (sign-in form only)
//   signInLinkModeSwitch                  to and from link mode
//   signInWebAccount
Item {
    id: screen
    objectName: "signInScreen"
    required property AccountScreenController account
    property bool canGoBack: false
    // Opens the registration form first.
    property bool registerMode: false
    // The screen is done: the person is in, or went back.
    signal closed()
    // Another page opened on top (password recovery).
    signal opened(string path)

    SignInController {
        id: form
        account: screen.account
        onCloseRequested: screen.closed()
    }
    Component.onCompleted: if (registerMode) form.registering = true
    StackView.onDeactivating: form.leave()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    RoundButton {
        objectName: "signInBack"
        visible: screen.canGoBack
        anchors { left: parent.left; top: parent.top; margins: 12 }
        text: "‹"
        ToolTip.text: L.back
        onClicked: { form.leave(); screen.closed() }
    }

    ScrollView {
        // Scrolled content stays below the header instead of drawing over it.
        clip: true
        id: scroller
        anchors { fill: parent; topMargin: screen.canGoBack ? 56 : 24; bottomMargin: 16 }
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 48, 440)
            x: (scroller.availableWidth - width) / 2
            spacing: 12
            enabled: !form.busy

            Label {
                objectName: "signInTitle"
                textFormat: Text.PlainText
                text: form.texts.title
                font.family: "CormorantGaramond"
                font.pixelSize: Theme.displaySize
            }
            RowLayout {
                visible: !form.linkMode
                spacing: 0
                Button {
                    objectName: "signInModeSignIn"
                    Layout.fillWidth: true
                    text: form.texts.signInTab
                    checkable: true
                    checked: !form.registering
                    onClicked: form.registering = false
                }
                Button {
                    objectName: "signInModeRegister"
                    Layout.fillWidth: true
                    text: form.texts.registerTab
                    checkable: true
                    checked: form.registering
                    onClicked: form.registering = true
                }
            }
            Label {
                objectName: "signInIntro"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: form.texts.intro
                wrapMode: Text.Wrap
                color: Theme.textSoft
            }

            FieldCaption {
                Layout.topMargin: 4
                visible: form.linkMode
                text: form.texts.link
            }
            TextField {
                objectName: "signInLinkField"
                visible: form.linkMode
                Layout.fillWidth: true
                placeholderText: form.texts.linkHint
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                onTextChanged: form.link = text
                onAccepted: form.submit()
            }

            FieldCaption {
                Layout.topMargin: 4
                visible: form.registering && !form.linkMode
                text: form.texts.name
            }
            TextField {
                objectName: "signInNameField"
                visible: form.registering && !form.linkMode
                Layout.fillWidth: true
                placeholderText: form.texts.nameHint
                onTextChanged: form.name = text
            }
            Button {
                objectName: "signInInvitedButton"
                visible: form.registering && !form.linkMode && !form.inviteShown
                flat: true
                text: form.texts.invited
                onClicked: form.showInvite()
            }
            FieldCaption {
                Layout.topMargin: 4
                visible: form.registering && !form.linkMode && form.inviteShown
                text: form.texts.invite
            }
            TextField {
                objectName: "signInInviteField"
                visible: form.registering && !form.linkMode && form.inviteShown
                Layout.fillWidth: true
                placeholderText: form.texts.inviteHint
                onTextChanged: form.inviteCode = text
            }

            FieldCaption {
                Layout.topMargin: 4
                visible: !form.linkMode
                text: form.texts.email
            }
            TextField {
                objectName: "signInEmailField"
                visible: !form.linkMode
                Layout.fillWidth: true
                placeholderText: form.texts.emailHint
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onTextChanged: form.email = text
            }
            FieldCaption {
                Layout.topMargin: 4
                visible: !form.linkMode
                text: form.texts.password
            }
            RowLayout {
                visible: !form.linkMode
                Layout.fillWidth: true
                TextField {
                    objectName: "signInPasswordField"
                    Layout.fillWidth: true
                    placeholderText: form.texts.passwordHint
                    echoMode: form.passwordHidden ? TextInput.Password : TextInput.Normal
                    onTextChanged: form.password = text
                    onAccepted: form.submit()
                }
                ToolButton {
                    objectName: "signInPasswordToggle"
                    text: form.passwordHidden ? "◉" : "◎"
                    ToolTip.visible: hovered
                    ToolTip.text: form.texts.passwordToggle
                    Accessible.name: form.texts.passwordToggle
                    onClicked: form.togglePasswordHidden()
                }
            }

            Label {
                objectName: "signInError"
                textFormat: Text.PlainText
                visible: text.length > 0
                Layout.fillWidth: true
                text: form.error
                color: Theme.danger
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "signInStorageNote"
                textFormat: Text.PlainText
                visible: text.length > 0
                Layout.fillWidth: true
                text: form.texts.storageNote
                wrapMode: Text.Wrap
                color: Theme.textSoft
            }
            Label {
                objectName: "signInNotice"
                textFormat: Text.PlainText
                visible: text.length > 0
                Layout.fillWidth: true
                text: form.notice
                wrapMode: Text.Wrap
            }

            ColumnLayout {
                visible: form.registering && !form.linkMode
                spacing: 2
                CheckBox {
                    objectName: "signInTerms"
                    text: form.texts.terms
                    checked: form.termsAccepted
                    onToggled: form.termsAccepted = checked
                }
                CheckBox {
                    objectName: "signInPrivacy"
                    text: form.texts.privacy
                    checked: form.privacyAcknowledged
                    onToggled: form.privacyAcknowledged = checked
                }
                RowLayout {
                    Button {
                        objectName: "signInTermsLink"
                        flat: true
                        text: form.texts.termsLink
                        onClicked: form.openTerms()
                    }
                    Button {
                        objectName: "signInPrivacyLink"
                        flat: true
                        text: form.texts.privacyLink
                        onClicked: form.openPrivacy()
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: submit.implicitHeight
                Button {
                    id: submit
                    objectName: "signInSubmit"
                    anchors.fill: parent
                    visible: !form.busy
                    highlighted: true
                    text: form.texts.submit
                    onClicked: form.submit()
                }
                BusyIndicator {
                    objectName: "signInBusy"
                    anchors.centerIn: parent
                    height: parent.height
                    running: form.busy
                    visible: running
                }
            }

            Button {
                objectName: "signInForgot"
                visible: !form.registering && !form.linkMode
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: form.texts.forgot
                onClicked: screen.opened("/recover")
            }
            Button {
                objectName: "signInLinkModeSwitch"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: form.texts.modeLink
                onClicked: form.toggleLinkMode()
            }
            Button {
                objectName: "signInWebAccount"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: form.texts.webAccount
                onClicked: screen.account.openWebAccount()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Account
import Orvantis.Ui

// The account's e-mail: the address a code goes to (changed first when it
// is a new one), the code from the letter, and the verified address. The
// controller checks and sends; this file lays it out.
//
// Object names a test drives:
//   emailScreen, emailBack, emailTitle, emailIntro
//   emailLoading, emailSignedOut, emailSignIn, emailVerified
//   emailAddressField, emailSendCode, emailCodeField, emailConfirm
//   emailBusy, emailNotice, emailError
Item {
    id: screen
    objectName: "emailScreen"
    required property AccountScreenController account
    signal back()
    signal signInRequested()

    EmailVerificationController {
        id: verification
        account: screen.account
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        title: L.yourEmailTitle
        backName: "emailBack"
        titleName: "emailTitle"
        onBack: screen.back()
    }

    ScrollView {
        // Scrolled content stays below the header instead of drawing over it.
        clip: true
        id: scroller
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 48, 440)
            x: (scroller.availableWidth - width) / 2
            spacing: 12

            Label {
                objectName: "emailIntro"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.textSoft
                text: L.verificationIntro
            }

            ProgressBar {
                objectName: "emailLoading"
                visible: verification.content === EmailVerificationController.Loading || verification.busy
                Layout.fillWidth: true
                indeterminate: true
            }

            ColumnLayout {
                objectName: "emailSignedOut"
                visible: verification.content === EmailVerificationController.SignedOut
                Layout.fillWidth: true
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: L.signInFirstForEmail
                }
                Button {
                    objectName: "emailSignIn"
                    highlighted: true
                    text: L.signInOrRegister
                    onClicked: screen.signInRequested()
                }
            }

            Label {
                objectName: "emailVerified"
                textFormat: Text.PlainText
                visible: verification.content === EmailVerificationController.Verified
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: Theme.emphasisSize
                text: L.verifiedEmail.arg(verification.verifiedAddress)
            }

            ColumnLayout {
                visible: verification.content === EmailVerificationController.Form
                enabled: !verification.busy
                Layout.fillWidth: true
                spacing: 4
                FieldCaption { text: L.emailAddressField }
                TextField {
                    objectName: "emailAddressField"
                    Layout.fillWidth: true
                    placeholderText: L.emailSample
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    text: verification.address
                    onTextEdited: verification.address = text
                    onAccepted: verification.sendCode()
                }
                Button {
                    objectName: "emailSendCode"
                    Layout.topMargin: 4
                    Layout.fillWidth: true
                    highlighted: !verification.codeSent
                    text: L.sendCode
                    onClicked: verification.sendCode()
                }
                FieldCaption { Layout.topMargin: 8; visible: verification.codeSent; text: L.emailCodeField }
                TextField {
                    objectName: "emailCodeField"
                    visible: verification.codeSent
                    Layout.fillWidth: true
                    placeholderText: "123456"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: verification.code
                    onTextEdited: verification.code = text
                    onAccepted: verification.confirm()
                }
                Button {
                    objectName: "emailConfirm"
                    visible: verification.codeSent
                    Layout.topMargin: 4
                    Layout.fillWidth: true
                    highlighted: true
                    text: L.verifyEmail
                    onClicked: verification.confirm()
                }
            }

            Label {
                objectName: "emailNotice"
                textFormat: Text.PlainText
                visible: text.length > 0
                Layout.fillWidth: true
                text: verification.noticeText
                color: Theme.success
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "emailError"
                textFormat: Text.PlainText
                visible: text.length > 0
                Layout.fillWidth: true
                text: verification.errorText
                color: Theme.danger
                wrapMode: Text.Wrap
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Account
import Orvantis.Ui

// Password recovery in three stages: the address a code is sent to, the code
// with the new password, and done. The controller checks and sends; this
// file lays the stages out.
//
// Object names a test drives:
//   recoveryScreen, recoveryBack, recoveryTitle, recoveryIntro
//   recoveryEmailField                       (ask)
//   recoveryCodeField, recoveryPasswordField, recoveryPasswordToggle   (confirm)
//   recoveryError, recoverySubmit, recoveryBusy
//   recoveryBackToSignIn
Item {
    id: screen
    objectName: "recoveryScreen"
    required property AccountScreenController account
    // The screen is done: back to where it was opened from.
    signal closed()

    PasswordRecoveryController {
        id: recovery
        account: screen.account
    }
    StackView.onDeactivating: recovery.leave()

    function submit() {
        if (recovery.stage === PasswordRecoveryController.Ask) recovery.send()
        else recovery.confirm()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        title: L.passwordRecoveryTitle
        backName: "recoveryBack"
        titleName: "recoveryTitle"
        onBack: { recovery.leave(); screen.closed() }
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
                objectName: "recoveryIntro"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: recovery.stage === PasswordRecoveryController.Done ? Theme.text : Theme.textSoft
                font.pixelSize: recovery.stage === PasswordRecoveryController.Done ? Theme.emphasisSize
                                                                                   : Theme.bodySize
                text: recovery.stage === PasswordRecoveryController.Ask ? L.recoveryIntro
                    : recovery.stage === PasswordRecoveryController.Confirm ? L.recoveryCodeSentTo.arg(recovery.sentTo)
                    : L.passwordChanged
            }

            ColumnLayout {
                visible: recovery.stage === PasswordRecoveryController.Ask
                enabled: !recovery.busy
                Layout.fillWidth: true
                spacing: 4
                FieldCaption { text: L.emailField }
                TextField {
                    objectName: "recoveryEmailField"
                    Layout.fillWidth: true
                    placeholderText: L.emailSample
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    onTextChanged: recovery.email = text
                    onAccepted: screen.submit()
                }
            }

            ColumnLayout {
                visible: recovery.stage === PasswordRecoveryController.Confirm
                enabled: !recovery.busy
                Layout.fillWidth: true
                spacing: 4
                FieldCaption { text: L.codeFromEmailField }
                TextField {
                    objectName: "recoveryCodeField"
                    Layout.fillWidth: true
                    placeholderText: "123456"
                    inputMethodHints: Qt.ImhDigitsOnly
                    onTextChanged: recovery.code = text
                }
                FieldCaption { Layout.topMargin: 8; text: L.newPasswordField }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        objectName: "recoveryPasswordField"
                        Layout.fillWidth: true
                        placeholderText: "••••••••"
                        echoMode: recovery.passwordHidden ? TextInput.Password : TextInput.Normal
                        onTextChanged: recovery.newPassword = text
                        onAccepted: screen.submit()
                    }
                    ToolButton {
                        objectName: "recoveryPasswordToggle"
                        readonly property string label: recovery.passwordHidden ? L.showPassword : L.hidePassword
                        text: recovery.passwordHidden ? "◉" : "◎"
                        ToolTip.visible: hovered
                        ToolTip.text: label
                        Accessible.name: label
                        onClicked: recovery.togglePasswordHidden()
                    }
                }
            }

            Label {
                objectName: "recoveryError"
                textFormat: Text.PlainText
                visible: text.length > 0
                Layout.fillWidth: true
                text: recovery.errorText
                color: Theme.danger
                wrapMode: Text.Wrap
            }

            Item {
                visible: recovery.stage !== PasswordRecoveryController.Done
                Layout.fillWidth: true
                implicitHeight: submit.implicitHeight
                Button {
                    id: submit
                    objectName: "recoverySubmit"
                    anchors.fill: parent
                    visible: !recovery.busy
                    highlighted: true
                    text: recovery.stage === PasswordRecoveryController.Ask ? L.sendTheCode : L.savePassword
                    onClicked: screen.submit()
                }
                BusyIndicator {
                    objectName: "recoveryBusy"
                    anchors.centerIn: parent
                    height: parent.height
                    running: recovery.busy
                    visible: running
                }
            }

            Button {
                objectName: "recoveryBackToSignIn"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: L.backToSignIn
                onClicked: { recovery.leave(); screen.closed() }
            }
        }
    }
}

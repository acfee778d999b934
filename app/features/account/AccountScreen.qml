import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Account
import Orvantis.Ui

// The account page: one card for the account as the controller sees it —
// loading, signed in, by subscription link, service unreachable, signed out,
// saved sign-in unreadable.
//
// Object names a test drives:
//   accountScreen, accountBack, accountHeader
//   accountLoadingCard, accountSignedInCard, accountByLinkCard, accountUnreachableCard,
//   accountSignedOutCard, accountSessionUnreadableCard   the card, named after what it shows
//   accountTitle, accountContact, accountBody, accountStatus
//   accountPlan, accountValidity, accountUsageRow (one per bar), accountDeviceRow (one per device)
//   accountTrialButton, accountWebButton
//   accountVerifyEmail   opens the e-mail verification (signed-in card, e-mail not verified)
//   accountSignIn        opens the sign-in screen (signed-out, unreachable, unreadable cards)
//   accountTryAgain      unreachable and unreadable cards
//   accountRefresh       signed-in and by-link cards
//   accountForgetLink    by-link card
//   accountSignOut       signed-in card
Item {
    id: screen
    objectName: "accountScreen"
    required property AccountScreenController account
    readonly property var texts: account.texts
    readonly property int card: account.card
    signal back()
    signal signInRequested()
    // A page of the account opened on top (the e-mail verification).
    signal opened(string path)

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        title: screen.texts.header
        backName: "accountBack"
        titleName: "accountHeader"
        onBack: screen.back()
    }

    ScrollView {
        // Scrolled content stays below the header instead of drawing over it.
        clip: true
        id: scroller
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
        contentWidth: availableWidth

        Frame {
            objectName: screen.card === AccountScreenController.SignedIn ? "accountSignedInCard"
                      : screen.card === AccountScreenController.ByLink ? "accountByLinkCard"
                      : screen.card === AccountScreenController.Unreachable ? "accountUnreachableCard"
                      : screen.card === AccountScreenController.SignedOut ? "accountSignedOutCard"
                      : screen.card === AccountScreenController.SessionUnreadable ? "accountSessionUnreadableCard"
                      : "accountLoadingCard"
            width: Math.min(scroller.availableWidth - 32, 460)
            x: (scroller.availableWidth - width) / 2

            ColumnLayout {
                anchors { left: parent.left; right: parent.right }
                spacing: 10

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.card === AccountScreenController.Loading
                    running: visible
                }

                Label {
                    objectName: "accountTitle"
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: screen.texts.title
                    font.pixelSize: Theme.cardTitleSize
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "accountContact"
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    text: screen.texts.contact
                    color: Theme.textSoft
                }
                Label {
                    objectName: "accountBody"
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: screen.texts.body
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "accountStatus"
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: screen.texts.status
                    wrapMode: Text.Wrap
                }

                // The signed-in card's subscription.
                ColumnLayout {
                    visible: screen.card === AccountScreenController.SignedIn
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        text: screen.texts.subscriptionCaption
                        font.letterSpacing: 1.2
                        color: Theme.textFaint
                    }
                    Label {
                        objectName: "accountPlan"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: screen.texts.plan
                        font.pixelSize: Theme.emphasisSize
                        wrapMode: Text.Wrap
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        Layout.fillWidth: true
                        text: screen.texts.trialNote
                        wrapMode: Text.Wrap
                    }
                    Button {
                        objectName: "accountTrialButton"
                        visible: screen.texts.trialNote.length > 0
                        text: screen.texts.trialButton
                        onClicked: screen.account.openWebAccount()
                    }
                    Label {
                        objectName: "accountValidity"
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        text: screen.texts.validity
                    }
                    Repeater {
                        model: screen.account.usage
                        ColumnLayout {
                            required property var modelData
                            objectName: "accountUsageRow"
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                Label { textFormat: Text.PlainText; text: modelData.label; Layout.fillWidth: true }
                                Label { textFormat: Text.PlainText; text: modelData.value }
                            }
                            ProgressBar {
                                Layout.fillWidth: true
                                visible: modelData.fraction !== undefined
                                value: modelData.fraction === undefined ? 0 : modelData.fraction
                            }
                        }
                    }
                    Repeater {
                        model: [screen.texts.unavailableNote, screen.texts.emailNote, screen.texts.telegramNote]
                        Label {
                            textFormat: Text.PlainText
                            required property string modelData
                            visible: modelData.length > 0
                            Layout.fillWidth: true
                            text: modelData
                            wrapMode: Text.Wrap
                            color: Theme.textSoft
                        }
                    }
                    Button {
                        objectName: "accountVerifyEmail"
                        visible: screen.texts.emailNote.length > 0
                        Layout.fillWidth: true
                        text: L.addAndVerifyEmail
                        onClicked: screen.opened("/account/email")
                    }
                    Button {
                        objectName: "accountWebButton"
                        visible: screen.texts.webButton.length > 0
                        Layout.fillWidth: true
                        text: screen.texts.webButton
                        onClicked: screen.account.openWebAccount()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "accountSignIn"
                        visible: screen.card === AccountScreenController.SignedOut
                                 || screen.card === AccountScreenController.Unreachable
                                 || screen.card === AccountScreenController.SessionUnreadable
                        highlighted: true
                        text: screen.texts.signIn
                        onClicked: screen.signInRequested()
                    }
                    Button {
                        objectName: "accountTryAgain"
                        visible: screen.card === AccountScreenController.Unreachable
                                 || screen.card === AccountScreenController.SessionUnreadable
                        text: screen.texts.tryAgain
                        onClicked: screen.account.refresh()
                    }
                    Button {
                        objectName: "accountRefresh"
                        visible: screen.card === AccountScreenController.SignedIn
                                 || screen.card === AccountScreenController.ByLink
                        text: screen.texts.refresh
                        onClicked: screen.account.refresh()
                    }
                    Button {
                        objectName: "accountForgetLink"
                        visible: screen.card === AccountScreenController.ByLink
                        text: screen.texts.forgetLink
                        onClicked: screen.account.signOut()
                    }
                    Button {
                        objectName: "accountSignOut"
                        visible: screen.card === AccountScreenController.SignedIn
                        text: screen.texts.signOut
                        onClicked: screen.account.signOut()
                    }
                }

                // The device list card.
                ColumnLayout {
                    visible: screen.account.devices.length > 0
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        textFormat: Text.PlainText
                        text: screen.texts.devicesCaption
                        font.letterSpacing: 1.2
                        color: Theme.textFaint
                    }
                    Repeater {
                        model: screen.account.devices
                        RowLayout {
                            required property var modelData
                            objectName: "accountDeviceRow"
                            Label { textFormat: Text.PlainText; text: modelData.name; Layout.fillWidth: true }
                            Label { textFormat: Text.PlainText; text: modelData.os; font.family: "monospace"; visible: text.length > 0 }
                        }
                    }
                }
            }
        }
    }
}

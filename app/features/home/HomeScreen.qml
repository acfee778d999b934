import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Account
import Orvantis.Home
import Orvantis.Update
import Orvantis.Ui

// The home screen: the connection's headline, its counters, the main button,
// the server in use, the banners (the service's notice, a newer version, the
// subscription's end, its traffic) and the service's status, over the
// landscape backdrop.
// Below 640 pixels of width everything takes its compact sizes.
Item {
    id: screen
    required property HomeController home
    required property UpdateBannerController update
    required property ServiceStatusView status
    required property MessageBannerView message
    required property AccountBannerController expiryBanner
    required property AccountBannerController trafficBanner
    // A path the person asked for (the server row).
    signal opened(string path)
    readonly property bool compact: width < 640

    SanctuaryBackground {
        anchors.fill: parent
        clear: screen.home.connectedAndFlowing
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - (screen.compact ? 32 : 48), 460)
            x: (scroller.availableWidth - width) / 2
            // Centred while it fits, from the top once it does not.
            y: Math.max(screen.compact ? 12 : 24, (scroller.availableHeight - implicitHeight) / 2)
            spacing: screen.compact ? 10 : 14

            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 0
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "orvantis"
                    font.family: "CormorantGaramond"
                    font.pixelSize: screen.compact ? Theme.headerSize : Theme.wordmarkSize
                }
                Label {
                    objectName: "tagline"
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: L.tagline
                    color: Theme.textSoft
                    font.pixelSize: Theme.captionSize
                    font.letterSpacing: 2
                }
            }
            Label {
                objectName: "headline"
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: screen.home.headline
                color: screen.home.headlineIsError ? Theme.danger : Theme.text
                font.pixelSize: screen.compact ? Theme.cardTitleSize : Theme.titleSize
            }
            Label {
                objectName: "subline"
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: screen.home.subline
                color: Theme.textSoft
            }
            Label {
                objectName: "traffic"
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                visible: text.length > 0
                text: screen.home.traffic
            }
            Label {
                objectName: "error"
                Layout.fillWidth: true
                visible: text.length > 0
                text: screen.home.error
                textFormat: Text.PlainText
                color: Theme.danger
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "notice"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: text.length > 0
                text: screen.home.notice
                color: Theme.textSoft
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                objectName: "mainButton"
                Layout.fillWidth: true
                text: screen.home.buttonLabel
                highlighted: true
                enabled: screen.home.buttonEnabled
                onClicked: screen.home.press()
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    height: parent.height - 12
                    width: height
                    running: screen.home.busy
                    visible: running
                }
            }
            ItemDelegate {
                objectName: "serverRow"
                Layout.fillWidth: true
                onClicked: screen.opened(screen.home.serverRowTarget)
                background: Rectangle {
                    radius: 10
                    color: Theme.raised
                    border.width: 1
                    border.color: Theme.hairline
                }
                contentItem: RowLayout {
                    spacing: 10
                    Label {
                        textFormat: Text.PlainText
                        text: "◍"
                        color: Theme.accent
                        font.pixelSize: Theme.cardTitleSize
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            textFormat: Text.PlainText
                            text: L.serverCaption
                            color: Theme.textSoft
                            font.pixelSize: Theme.captionSize
                        }
                        Label {
                            objectName: "server"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: screen.home.serverLabel
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: "›"
                        color: Theme.textFaint
                    }
                }
            }
            // The mode chip: the mode in effect, pressed for the other one; tunnel
            // mode without administrator rights offers the restart that gets them.
            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 0
                Button {
                    objectName: "modeChip"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: "⟳  " + screen.home.modeLabel
                    onClicked: screen.home.switchMode()
                }
                Button {
                    objectName: "restartElevated"
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.home.needsElevation
                    flat: true
                    text: L.adminRightsRestart
                    palette.buttonText: Theme.warning
                    onClicked: screen.home.restartElevated()
                }
            }
            KillSwitchBanner {
                Layout.fillWidth: true
                home: screen.home
            }
            MessageBanner {
                Layout.fillWidth: true
                message: screen.message
            }
            UpdateBanner {
                Layout.fillWidth: true
                update: screen.update
            }
            AccountBanner {
                Layout.fillWidth: true
                name: "expiry"
                banner: screen.expiryBanner
            }
            AccountBanner {
                Layout.fillWidth: true
                name: "traffic"
                banner: screen.trafficBanner
            }
            StatusCard {
                Layout.fillWidth: true
                Layout.topMargin: 8
                status: screen.status
                onClicked: screen.opened("/status")
            }
        }
    }
}

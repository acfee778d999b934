import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Home
import Orvantis.Update
import Orvantis.Ui

// The home screen: the connection's headline, its counters, the main button
// and, when a newer version is on offer, its banner.
Item {
    id: screen
    required property HomeController home
    required property UpdateBannerController update
    required property ServiceStatusView status
    // A path the person asked for (the server row).
    signal opened(string path)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 14

        UpdateBanner {
            Layout.fillWidth: true
            update: screen.update
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "orvantis"
            font.family: "CormorantGaramond"
            font.pixelSize: Theme.wordmarkSize
        }
        Label {
            objectName: "headline"
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: screen.home.headline
            color: screen.home.headlineIsError ? Theme.danger : Theme.text
            font.pixelSize: Theme.titleSize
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
        Label {
            objectName: "server"
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: screen.home.serverLabel
            maximumLineCount: 2
            elide: Text.ElideRight
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: screen.opened(screen.home.serverRowTarget)
            }
        }
        StatusCard {
            Layout.fillWidth: true
            Layout.topMargin: 8
            status: screen.status
            onClicked: screen.opened("/status")
        }
    }
}

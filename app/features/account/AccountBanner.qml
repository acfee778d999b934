import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Account
import Orvantis.Ui

// A home screen banner about the subscription: its end coming or come, or
// its whitelist traffic running out. Warning colours until the last stage,
// danger colours then; "Renew" opens the web account, the close mark hides
// this stage for this period.
//
// Object names a test drives (with the banner's `name` as prefix, "expiry" or
// "traffic"): <name>Banner, <name>BannerTitle, <name>BannerSubtitle,
// <name>BannerRenew, <name>BannerClose
Frame {
    id: banner
    required property AccountBannerController banner
    required property string name
    objectName: name + "Banner"
    visible: banner.banner.visible
    readonly property color tone: banner.banner.danger ? Theme.danger : Theme.warning

    background: Rectangle {
        radius: 10
        color: banner.banner.danger ? Theme.dangerSoft : Theme.raised
        border.width: 1
        border.color: banner.tone
    }

    RowLayout {
        anchors.fill: parent
        spacing: 10
        // The mark of the stage: "!" when it is over, a clock or a gauge before.
        Label {
            Layout.alignment: Qt.AlignTop
            textFormat: Text.PlainText
            text: banner.banner.danger ? "!" : banner.name === "traffic" ? "◔" : "◷"
            color: banner.tone
            font.pixelSize: Theme.cardTitleSize
            font.bold: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: banner.name + "BannerTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: banner.banner.title
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: banner.name + "BannerSubtitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: banner.banner.subtitle
                color: Theme.textSoft
                wrapMode: Text.Wrap
            }
            Button {
                objectName: banner.name + "BannerRenew"
                text: L.renew
                onClicked: banner.banner.renew()
            }
        }
        ToolButton {
            objectName: banner.name + "BannerClose"
            Layout.alignment: Qt.AlignTop
            text: "×"
            ToolTip.visible: hovered
            ToolTip.text: L.close
            Accessible.name: L.close
            onClicked: banner.banner.dismiss()
        }
    }
}

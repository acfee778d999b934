import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Home
import Orvantis.Ui

// The first of the service's notices on the home screen: danger and warning
// colours with an error mark, an accent colour with an announcement mark for
// the rest; the service's words as plain text; its button only when its link
// is one of the service's pages; the close mark hides it for good.
//
// Object names a test drives: messageBanner, messageBannerTitle,
// messageBannerBody, messageBannerAction, messageBannerClose
Frame {
    id: banner
    required property MessageBannerView message
    objectName: "messageBanner"
    visible: message.shown
    readonly property color tone: message.importance === "danger" ? Theme.danger
                                : message.importance === "warn" ? Theme.warning : Theme.accent

    background: Rectangle {
        radius: 10
        color: banner.message.importance === "danger" ? Theme.dangerSoft : Theme.raised
        border.width: 1
        border.color: banner.tone
    }

    RowLayout {
        anchors.fill: parent
        spacing: 10
        Label {
            Layout.alignment: Qt.AlignTop
            textFormat: Text.PlainText
            text: banner.message.importance === "info" ? "✉" : "!"
            color: banner.tone
            font.pixelSize: Theme.cardTitleSize
            font.bold: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "messageBannerTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: banner.message.title
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "messageBannerBody"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: banner.message.body
                color: Theme.textSoft
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "messageBannerAction"
                visible: banner.message.actionShown
                text: banner.message.actionLabel
                onClicked: banner.message.openAction()
            }
        }
        ToolButton {
            objectName: "messageBannerClose"
            Layout.alignment: Qt.AlignTop
            text: "×"
            ToolTip.visible: hovered
            ToolTip.text: L.close
            Accessible.name: L.close
            onClicked: banner.message.close()
        }
    }
}

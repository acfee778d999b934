import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Home
import Orvantis.Ui

// The service's health on the home screen: a dot, a caption, the state in a
// line or two; pressing it opens the status screen. Hidden until a status came.
ItemDelegate {
    id: card
    required property ServiceStatusView status
    objectName: "statusCard"
    visible: status.cardVisible
    background: Rectangle {
        color: Theme.raised
        border.color: Theme.hairline
        radius: 8
    }
    contentItem: RowLayout {
        spacing: 10
        Rectangle {
            objectName: "statusDot"
            readonly property string kind: card.status.cardDot
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            width: 10
            height: 10
            radius: 5
            color: kind === "success" ? Theme.success : kind === "warning" ? Theme.warning
                 : kind === "danger" ? Theme.danger : Theme.textFaint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                textFormat: Text.PlainText
                text: card.status.cardCaption
                font.pixelSize: Theme.captionSize
                color: Theme.textFaint
            }
            Label {
                objectName: "statusTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.status.cardTitle
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "statusLine"
                Layout.fillWidth: true
                visible: text.length > 0
                textFormat: Text.PlainText
                text: card.status.cardLine
                wrapMode: Text.Wrap
                color: Theme.textSoft
            }
        }
    }
}

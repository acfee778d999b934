import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Ui

// A banner of the home screen: a mark in its tone, a title and a line as
// plain text, an optional action button and a close mark. The screens that
// own a banner say what it shows and what its button and close mark do.
//
// Object names a test drives, with `name` as prefix: <name>Banner,
// <name>BannerTitle, <name>BannerSubtitle, <name>BannerAction, <name>BannerClose
Frame {
    id: banner
    required property string name
    property color tone: Theme.warning
    // The danger look: a soft background in the danger colour.
    property bool danger: false
    property string mark: "!"
    property string title
    property string subtitle
    property string actionText
    property bool actionShown: actionText.length > 0
    signal actionPressed()
    signal closePressed()
    objectName: name + "Banner"

    background: Rectangle {
        radius: 10
        color: banner.danger ? Theme.dangerSoft : Theme.raised
        border.width: 1
        border.color: banner.tone
    }

    RowLayout {
        anchors.fill: parent
        spacing: 10
        Label {
            Layout.alignment: Qt.AlignTop
            textFormat: Text.PlainText
            text: banner.mark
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
                text: banner.title
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: banner.name + "BannerSubtitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: banner.subtitle
                color: Theme.textSoft
                wrapMode: Text.Wrap
            }
            Button {
                objectName: banner.name + "BannerAction"
                visible: banner.actionShown
                text: banner.actionText
                onClicked: banner.actionPressed()
            }
        }
        ToolButton {
            objectName: banner.name + "BannerClose"
            Layout.alignment: Qt.AlignTop
            text: "×"
            ToolTip.visible: hovered
            ToolTip.text: L.close
            Accessible.name: L.close
            onClicked: banner.closePressed()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Ui

// A screen whose path exists but whose content comes with a later version:
// its title, a sentence saying so, and the way back. No controls pretend to work.
//
// Object names a test drives: comingScreen, comingBack, comingTitle, comingText
Item {
    id: screen
    objectName: "comingScreen"
    // The name of its title in the text table, so a language switch retitles it.
    property string titleKey
    signal back()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }
    RowLayout {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 12
        RoundButton {
            objectName: "comingBack"
            text: "‹"
            ToolTip.text: L.back
            onClicked: screen.back()
        }
        Label {
            objectName: "comingTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: L[screen.titleKey]
            font.family: "CormorantGaramond"
            font.pixelSize: Theme.headerSize
            elide: Text.ElideRight
        }
    }
    Label {
        objectName: "comingText"
        textFormat: Text.PlainText
        anchors { left: parent.left; right: parent.right; top: header.bottom; margins: 24 }
        text: L.comingLater
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.textSoft
    }
}

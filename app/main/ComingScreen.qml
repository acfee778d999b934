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
    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        title: L[screen.titleKey]
        backName: "comingBack"
        titleName: "comingTitle"
        onBack: screen.back()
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

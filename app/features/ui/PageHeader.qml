import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Ui

// The top of a page: the round back button, the page's title in the display
// face, and room on the right for the page's own controls (children go there).
RowLayout {
    id: header
    property string title
    // Object names of the back button and the title, for the tests that drive them.
    property string backName
    property string titleName
    default property alias trailing: trailingRow.data
    signal back()

    spacing: 12
    RoundButton {
        objectName: header.backName
        text: "‹"
        ToolTip.text: L.back
        ToolTip.visible: hovered
        Accessible.name: L.back
        onClicked: header.back()
    }
    Label {
        objectName: header.titleName
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: header.title
        font.family: "CormorantGaramond"
        font.pixelSize: Theme.headerSize
        elide: Text.ElideRight
    }
    RowLayout {
        id: trailingRow
        spacing: 12
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Settings
import Orvantis.Update

// The settings screen: its header and the rows built so far — the update
// row, which checks for a newer version (offering a skipped one again).
//
// Object names a test drives:
//   settingsScreen, settingsBack, settingsHeader
//   updateRow (press: check now), updateRowTitle, updateRowLine
Item {
    id: screen
    objectName: "settingsScreen"
    required property SettingsController settings
    required property UpdateBannerController update
    readonly property var texts: settings.texts
    signal back()

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    RowLayout {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 12
        RoundButton {
            objectName: "settingsBack"
            text: "‹"
            onClicked: screen.back()
        }
        Label {
            objectName: "settingsHeader"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: screen.texts.header
            font.family: "CormorantGaramond"
            font.pixelSize: 34
        }
    }

    ScrollView {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 32, 460)
            x: (scroller.availableWidth - width) / 2
            spacing: 6

            Label {
                textFormat: Text.PlainText
                text: screen.texts.helpHeading
                font.pixelSize: 20
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: screen.texts.helpSubtitle
                wrapMode: Text.Wrap
                opacity: 0.75
            }
            Frame {
                Layout.fillWidth: true
                Layout.topMargin: 8
                padding: 0
                ItemDelegate {
                    objectName: "updateRow"
                    width: parent.width
                    enabled: screen.update.rowEnabled
                    onClicked: screen.update.checkNow()
                    contentItem: ColumnLayout {
                        spacing: 2
                        Label {
                            objectName: "updateRowTitle"
                            textFormat: Text.PlainText
                            text: screen.update.rowTitle
                            font.bold: true
                        }
                        Label {
                            objectName: "updateRowLine"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: screen.update.rowLine
                            wrapMode: Text.Wrap
                            opacity: 0.75
                        }
                    }
                }
            }
        }
    }
}

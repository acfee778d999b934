import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Settings
import Orvantis.Ui
import Orvantis.Update

// The settings screen: its header and the sections built so far — the
// interface cards (colour mode, text size, minimalist mode and its palette)
// and the update row, which checks for a newer version (offering a skipped
// one again).
//
// Object names a test drives:
//   settingsScreen, settingsBack, settingsHeader
//   languageChoice_0..2 (system, Russian, English), modeChoice_0..2 (system, light, dark), textSizeChoice_0..2, calmSwitch, accentChoice_0..3 (in calm mode)
//   telemetryCard, telemetrySwitch, telemetrySaveFailed, telemetryRetry
//   updateRow (press: check now), updateRowTitle, updateRowLine
Item {
    id: screen
    objectName: "settingsScreen"
    required property SettingsController settings
    required property UpdateBannerController update
    signal back()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // A card of choices of which one is chosen.
    component Choices: Frame {
        id: card
        property string title
        property var choices: []
        property int chosen: 0
        property string namePrefix
        signal picked(int index)
        Layout.fillWidth: true
        ColumnLayout {
            anchors { left: parent.left; right: parent.right }
            spacing: 2
            Label {
                textFormat: Text.PlainText
                text: card.title
                font.bold: true
            }
            Repeater {
                model: card.choices
                ChoiceButton {
                    required property string modelData
                    required property int index
                    objectName: card.namePrefix + index
                    Layout.fillWidth: true
                    text: modelData
                    checked: index === card.chosen
                    onClicked: card.picked(index)
                }
            }
        }
    }

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        title: L.settings
        backName: "settingsBack"
        titleName: "settingsHeader"
        onBack: screen.back()
    }

    ScrollView {
        // Scrolled content stays below the header instead of drawing over it.
        clip: true
        id: scroller
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 32, 460)
            x: (scroller.availableWidth - width) / 2
            spacing: 6

            Label {
                textFormat: Text.PlainText
                text: L.interfaceHeading
                font.pixelSize: Theme.sectionSize
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: L.interfaceSubtitle
                wrapMode: Text.Wrap
                color: Theme.textSoft
            }
            Choices {
                Layout.topMargin: 8
                title: L.language
                choices: [L.matchSystem, L.languageRussian, L.languageEnglish]
                chosen: screen.settings.language
                namePrefix: "languageChoice_"
                onPicked: (index) => screen.settings.chooseLanguage(index)
            }
            Choices {
                title: L.appearanceTitle
                choices: [L.matchSystem, L.light, L.dark]
                chosen: screen.settings.mode
                namePrefix: "modeChoice_"
                onPicked: (index) => screen.settings.chooseMode(index)
            }
            Choices {
                title: L.textSize
                choices: [L.textSizeSystem, L.larger, L.largest]
                chosen: screen.settings.textSize
                namePrefix: "textSizeChoice_"
                onPicked: (index) => screen.settings.chooseTextSize(index)
            }
            Frame {
                Layout.fillWidth: true
                RowLayout {
                    anchors { left: parent.left; right: parent.right }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            text: L.minimalistMode
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: L.minimalistModeDetail
                            wrapMode: Text.Wrap
                            color: Theme.textSoft
                        }
                    }
                    ToggleSwitch {
                        objectName: "calmSwitch"
                        checked: screen.settings.calm
                        onToggled: screen.settings.setCalm(checked)
                    }
                }
            }
            Choices {
                visible: screen.settings.calm
                title: L.palette
                choices: [L.olive, L.coolGray, L.sand, L.mutedRose]
                chosen: screen.settings.accent
                namePrefix: "accentChoice_"
                onPicked: (index) => screen.settings.chooseAccent(index)
            }

            // Anonymous measurements: only with consent, withdrawn here at any time.
            Frame {
                objectName: "telemetryCard"
                Layout.fillWidth: true
                RowLayout {
                    anchors { left: parent.left; right: parent.right }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: L.telemetryCardTitle
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: L.telemetryCardText
                            wrapMode: Text.Wrap
                            color: Theme.textSoft
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: L.telemetryCardNote
                            wrapMode: Text.Wrap
                            color: Theme.textFaint
                        }
                        Label {
                            objectName: "telemetrySaveFailed"
                            visible: screen.settings.telemetry.saveFailed
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: L.telemetrySaveFailed
                            wrapMode: Text.Wrap
                            color: Theme.danger
                            Accessible.role: Accessible.AlertMessage
                        }
                        Button {
                            objectName: "telemetryRetry"
                            visible: screen.settings.telemetry.retryShown
                            text: L.retrySaving
                            onClicked: screen.settings.telemetry.retry()
                        }
                    }
                    ToggleSwitch {
                        objectName: "telemetrySwitch"
                        Layout.alignment: Qt.AlignTop
                        checked: screen.settings.telemetry.on
                        onToggled: {
                            screen.settings.telemetry.toggle()
                            checked = Qt.binding(() => screen.settings.telemetry.on)
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 16
                textFormat: Text.PlainText
                text: L.helpHeading
                font.pixelSize: Theme.sectionSize
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: L.helpSubtitle
                wrapMode: Text.Wrap
                color: Theme.textSoft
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
                            color: Theme.textSoft
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Servers
import Orvantis.Ui

// The servers screen: one card per location group, opened to list its
// servers; the selected server is marked, and choosing one selects it and
// goes back.
//
// Object names a test drives:
//   serversScreen, serversBack, serversTitle
//   serversEmpty                 the text shown while there are no servers
//   serverList                   the list of group cards
//   serverGroup_<g>              the card row of group g (0-based; press to open or close)
//   serverGroupSubtitle_<g>      the selected server's label when group g holds it, else its count
//   serverRow_<g>_<s>            server s of group g (press to select); its property
//                                `selected` tells whether it is the selected one
//   autoServerSwitch, autoReconnectSwitch   the two switches of the automatic choice
Item {
    id: screen
    objectName: "serversScreen"
    required property ServersController servers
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
            objectName: "serversBack"
            text: "‹"
            ToolTip.text: L.back
            onClicked: screen.back()
        }
        Label {
            objectName: "serversTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: L.serversTitle
            font.family: "CormorantGaramond"
            font.pixelSize: Theme.headerSize
        }
    }

    Label {
        objectName: "serversEmpty"
        textFormat: Text.PlainText
        visible: screen.servers.groups.length === 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L.serversEmpty + "\n" + L.serversEmptyHint
    }

    ScrollView {
        // Scrolled content stays below the header instead of drawing over it.
        clip: true
        id: scroller
        visible: screen.servers.groups.length > 0
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
        contentWidth: availableWidth

        ColumnLayout {
            objectName: "serverList"
            width: Math.min(scroller.availableWidth - 32, 460)
            x: (scroller.availableWidth - width) / 2
            spacing: 10

            Repeater {
                model: [
                    { name: "autoServerSwitch", text: L.pickNodeForMe,
                      hint: L.pickNodeForMeHint, on: screen.servers.autoServer },
                    { name: "autoReconnectSwitch", text: L.switchOnDropout,
                      hint: L.switchOnDropoutHint, on: screen.servers.autoReconnect }
                ]
                ColumnLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 2
                    ToggleSwitch {
                        objectName: parent.modelData.name
                        Layout.fillWidth: true
                        text: parent.modelData.text
                        checked: parent.modelData.on
                        onToggled: parent.index === 0 ? screen.servers.setAutoServer(checked)
                                                      : screen.servers.setAutoReconnect(checked)
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: Theme.textSoft
                        font.pixelSize: Theme.captionSize
                        text: parent.modelData.hint
                    }
                }
            }

            Repeater {
                model: screen.servers.groups
                Frame {
                    id: card
                    required property var modelData
                    required property int index
                    property bool expanded: false
                    Layout.fillWidth: true
                    background: Rectangle {
                        radius: 10
                        color: "transparent"
                        border.width: card.modelData.holdsSelected ? 2 : 1
                        border.color: card.modelData.holdsSelected ? Theme.accent : Theme.hairline
                    }

                    ColumnLayout {
                        anchors { left: parent.left; right: parent.right }
                        spacing: 4

                        ItemDelegate {
                            objectName: "serverGroup_" + card.index
                            Layout.fillWidth: true
                            onClicked: card.expanded = !card.expanded
                            contentItem: RowLayout {
                                spacing: 10
                                Rectangle {
                                    width: 10
                                    height: 10
                                    radius: 5
                                    color: card.modelData.holdsSelected ? Theme.accent : Theme.hairline
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { textFormat: Text.PlainText; text: card.modelData.name; font.pixelSize: Theme.emphasisSize }
                                    Label {
                                        objectName: "serverGroupSubtitle_" + card.index
                                        textFormat: Text.PlainText
                                        text: card.modelData.subtitle
                                        color: Theme.textSoft
                                    }
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: "⌄"
                                    rotation: card.expanded ? 180 : 0
                                }
                            }
                        }

                        Repeater {
                            model: card.expanded ? card.modelData.servers : []
                            RadioDelegate {
                                required property var modelData
                                required property int index
                                readonly property bool selected: modelData.selected
                                objectName: "serverRow_" + card.index + "_" + index
                                Layout.fillWidth: true
                                text: modelData.label
                                checked: modelData.selected
                                // Selecting rebuilds the list and this row with it: leave first.
                                onClicked: {
                                    const id = modelData.id
                                    const servers = screen.servers
                                    screen.back()
                                    servers.select(id)
                                }
                            }
                        }
                    }
                }
            }

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: L.desktopNodesNote
                wrapMode: Text.Wrap
                color: Theme.textSoft
            }
        }
    }
}

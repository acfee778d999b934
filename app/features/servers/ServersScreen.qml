import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Servers
import Orvantis.Ui

// The servers screen: one card per location group, opened to list its
// servers with their latest delays; the selected server is marked, and
// choosing one selects it and goes back. The header's button measures all.
//
// Object names a test drives:
//   serversScreen, serversBack, serversTitle
//   probeStatus                  "Checking…", "Partial check", "measured by the app" or nothing
//   serversRefresh               measures every server (disabled while a measurement runs)
//   skippedNote                  shown when a measurement was asked for while connected
//   serversEmpty                 the text shown while there are no servers
//   serverList                   the list of group cards
//   serverGroup_<g>              the card row of group g (0-based; press to open or close)
//   serverGroupSubtitle_<g>      the selected server's label when group g holds it, else its count
//   serverGroupFastest_<g>       the mark of group g's fastest server (visible when it has one)
//   serverRow_<g>_<s>            server s of group g (press to select); its property
//                                `selected` tells whether it is the selected one
//   serverMark_<g>_<s>           its measurement; `measurement.kind` is none, measuring, delay or noAnswer,
//                                its delayText child shows "120 ms" or "no answer"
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

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        title: L.serversTitle
        backName: "serversBack"
        titleName: "serversTitle"
        onBack: screen.back()
        Label {
            objectName: "probeStatus"
            textFormat: Text.PlainText
            text: screen.servers.probeStatus
            visible: text !== ""
            color: Theme.textSoft
            font.pixelSize: Theme.captionSize
        }
        RoundButton {
            objectName: "serversRefresh"
            text: "↻"
            enabled: !screen.servers.probing
            ToolTip.text: L.refresh
            ToolTip.visible: hovered
            onClicked: screen.servers.refresh()
        }
    }

    Label {
        objectName: "serversEmpty"
        textFormat: Text.PlainText
        visible: screen.servers.empty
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
        visible: !screen.servers.empty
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

            Label {
                objectName: "skippedNote"
                textFormat: Text.PlainText
                visible: screen.servers.skippedWhileConnected
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.warning
                font.pixelSize: Theme.captionSize
                text: L.skippedWhileConnected
            }

            Repeater {
                model: screen.servers.groups
                Frame {
                    id: card
                    required property string name
                    required property string subtitle
                    required property bool holdsSelected
                    required property var fastest
                    required property var servers
                    required property int index
                    readonly property bool hasFastest: fastest.kind !== undefined
                    property bool expanded: false
                    Layout.fillWidth: true
                    background: Rectangle {
                        radius: 10
                        color: "transparent"
                        border.width: card.holdsSelected ? 2 : 1
                        border.color: card.holdsSelected ? Theme.accent : Theme.hairline
                    }

                    ColumnLayout {
                        anchors { left: parent.left; right: parent.right }
                        spacing: 4

                        ItemDelegate {
                            id: groupRow
                            objectName: "serverGroup_" + card.index
                            Layout.fillWidth: true
                            onClicked: card.expanded = !card.expanded
                            background: Rectangle { radius: 8; color: groupRow.down ? Theme.sunken : "transparent" }
                            contentItem: RowLayout {
                                spacing: 10
                                // The group's dot: haloed when it holds the selected server,
                                // green when one of its servers answered.
                                Rectangle {
                                    width: 18
                                    height: 18
                                    radius: 9
                                    color: card.holdsSelected ? Theme.accentSoft : "transparent"
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: 10
                                        height: 10
                                        radius: 5
                                        color: card.holdsSelected ? Theme.accent
                                             : card.hasFastest ? Theme.success : Theme.hairline
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: card.name
                                        elide: Text.ElideRight
                                        font.pixelSize: Theme.emphasisSize
                                    }
                                    Label {
                                        objectName: "serverGroupSubtitle_" + card.index
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: card.subtitle
                                        elide: Text.ElideRight
                                        color: Theme.textSoft
                                    }
                                }
                                DelayMark {
                                    objectName: "serverGroupFastest_" + card.index
                                    visible: card.hasFastest
                                    measurement: card.fastest
                                    Layout.preferredWidth: Math.min(implicitWidth, groupRow.availableWidth * 0.35)
                                    Layout.maximumWidth: Layout.preferredWidth
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: "⌄"
                                    rotation: card.expanded ? 180 : 0
                                    Behavior on rotation {
                                        enabled: !Theme.reducedMotion
                                        NumberAnimation { duration: 220 }
                                    }
                                }
                            }
                        }

                        Rectangle {
                            visible: card.expanded
                            Layout.fillWidth: true
                            height: 1
                            color: Theme.hairline
                        }
                        Repeater {
                            model: card.expanded ? card.servers : []
                            ItemDelegate {
                                id: serverRow
                                required property var modelData
                                required property int index
                                readonly property bool selected: modelData.selected
                                objectName: "serverRow_" + card.index + "_" + index
                                Layout.fillWidth: true
                                text: modelData.label
                                background: Rectangle { radius: 8; color: serverRow.down ? Theme.sunken : "transparent" }
                                opacity: 0
                                Component.onCompleted: opacity = 1
                                Behavior on opacity {
                                    enabled: !Theme.reducedMotion
                                    NumberAnimation { duration: 220 }
                                }
                                contentItem: RowLayout {
                                    spacing: 10
                                    // The radio mark: filled for the selected server.
                                    Rectangle {
                                        width: 18
                                        height: 18
                                        radius: 9
                                        color: "transparent"
                                        border.width: 2
                                        border.color: serverRow.selected ? Theme.accent : Theme.textFaint
                                        Rectangle {
                                            visible: serverRow.selected
                                            anchors.centerIn: parent
                                            width: 8
                                            height: 8
                                            radius: 4
                                            color: Theme.accent
                                        }
                                    }
                                    Label {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: serverRow.text
                                        elide: Text.ElideRight
                                    }
                                    DelayMark {
                                        objectName: "serverMark_" + card.index + "_" + serverRow.index
                                        measurement: serverRow.modelData.mark
                                        Layout.preferredWidth: Math.min(implicitWidth, serverRow.availableWidth * 0.35)
                                        Layout.maximumWidth: Layout.preferredWidth
                                    }
                                }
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

import QtQuick
import QtQuick.Controls
import Orvantis.Ui

// What the window shows while the start-up work runs: a plain screen in calm
// mode, otherwise a short entrance over the product's dark landscape.
Item {
    id: screen
    objectName: "bootLoading"
    property bool calm: false

    // Only the look in use is built: the window's first picture waits for it.
    Loader {
        anchors.fill: parent
        sourceComponent: screen.calm ? calmLook : entranceLook
    }

    Component {
        id: calmLook
        Rectangle {
            anchors.fill: parent
            color: Theme.background

            Column {
                anchors.centerIn: parent
                spacing: 16
                Label {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "orvantis"
                    font.family: "CormorantGaramond"
                    font.pixelSize: Theme.wordmarkSize
                }
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: true
                    Accessible.name: L.loadingOrvantis
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: L.loading
                }
            }
        }
    }

    Component {
        id: entranceLook
        Rectangle {
            id: entrance
            anchors.fill: parent
            color: "#0d1310"
            property real progress: 0

            NumberAnimation on progress {
                from: 0
                to: 1
                duration: 780
                easing.type: Easing.OutCubic
                running: true
            }

            // The landscape: layered hills under a dawn sky, drawn rather than
            // loaded so the screen needs no picture files. It fades in from
            // nothing, so it is made after the first picture: drawn without a
            // graphics card, its large round hills take longer than the rest.
            Loader {
                anchors.fill: parent
                opacity: 0.24 * entrance.progress
                scale: 1.035 - 0.035 * entrance.progress
                asynchronous: true
                sourceComponent: Component {
                    Item {
                        Rectangle {
                            anchors.fill: parent
                            gradient: Gradient {
                                GradientStop { position: 0.0; color: "#3c5a6e" }
                                GradientStop { position: 0.6; color: "#c9a27a" }
                                GradientStop { position: 1.0; color: "#2f4a38" }
                            }
                        }
                        Repeater {
                            model: 3
                            Rectangle {
                                width: screen.width * (1.6 - index * 0.2)
                                height: width
                                radius: width / 2
                                x: screen.width * (index * 0.35 - 0.45)
                                y: screen.height * (0.62 + index * 0.07)
                                color: Qt.darker("#2f4a38", 1 + index * 0.35)
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#000d1310" }
                    GradientStop { position: 1.0; color: "#e60d1310" }
                }
            }

            // The launch mark, leaving as the rest arrives: a crown over a stem.
            Item {
                width: 108
                height: 108
                anchors.centerIn: parent
                opacity: Math.max(0, 1 - 1.45 * entrance.progress)
                Rectangle {
                    x: 24
                    y: 14
                    width: 60
                    height: 60
                    radius: 30
                    color: "#7fae8c"
                }
                Rectangle {
                    x: 50
                    y: 60
                    width: 8
                    height: 36
                    color: "#c9a27a"
                }
            }

            // The name arrives with the fade-in, which starts from nothing:
            // made after the first picture, so that picture does not wait
            // for the fonts.
            Loader {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 12 * (1 - entrance.progress)
                opacity: entrance.progress
                asynchronous: true
                sourceComponent: Component {
                    Column {
                        spacing: 16
                        Label {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "orvantis"
                            color: "#f2ede4"
                            font.family: "CormorantGaramond"
                            font.pixelSize: Theme.wordmarkSize
                        }
                        BusyIndicator {
                            anchors.horizontalCenter: parent.horizontalCenter
                            running: true
                            Accessible.name: "Loading Orvantis"
                        }
                    }
                }
            }
        }
    }
}

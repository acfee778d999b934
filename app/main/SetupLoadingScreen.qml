import QtQuick
import QtQuick.Controls

// What the window shows while the start-up work runs: a plain screen in calm
// mode, otherwise a short entrance over the product's dark landscape.
Item {
    id: screen
    objectName: "bootLoading"
    property bool calm: false
    readonly property bool russian: Qt.locale().name.startsWith("ru")

    Rectangle {
        anchors.fill: parent
        visible: screen.calm
        color: palette.window

        Column {
            anchors.centerIn: parent
            spacing: 16
            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "orvantis"
                font.family: "CormorantGaramond"
                font.pixelSize: 42
            }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: screen.calm
                Accessible.name: screen.russian ? "Загрузка Orvantis" : "Loading Orvantis"
            }
            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.russian ? "Загрузка…" : "Loading…"
            }
        }
    }

    Rectangle {
        id: entrance
        anchors.fill: parent
        visible: !screen.calm
        color: "#0d1310"
        property real progress: 0

        NumberAnimation on progress {
            from: 0
            to: 1
            duration: 780
            easing.type: Easing.OutCubic
            running: !screen.calm
        }

        // The landscape: layered hills under a dawn sky, drawn rather than
        // loaded so the screen needs no picture files.
        Item {
            anchors.fill: parent
            opacity: 0.24 * entrance.progress
            scale: 1.035 - 0.035 * entrance.progress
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
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#000d1310" }
                GradientStop { position: 1.0; color: "#e60d1310" }
            }
        }

        // The launch mark, leaving as the rest arrives.
        Canvas {
            width: 108
            height: 108
            anchors.centerIn: parent
            opacity: Math.max(0, 1 - 1.45 * entrance.progress)
            onPaint: {
                const ctx = getContext("2d")
                ctx.fillStyle = "#7fae8c"
                ctx.beginPath()
                ctx.arc(54, 44, 30, 0, 2 * Math.PI)
                ctx.fill()
                ctx.fillStyle = "#c9a27a"
                ctx.fillRect(50, 60, 8, 36)
            }
        }

        Column {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 12 * (1 - entrance.progress)
            opacity: entrance.progress
            spacing: 16
            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "orvantis"
                color: "#f2ede4"
                font.family: "CormorantGaramond"
                font.pixelSize: 42
            }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: !screen.calm
                Accessible.name: "Loading Orvantis"
            }
        }
    }
}

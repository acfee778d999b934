import QtQuick
import QtQuick.Controls

// What the window shows while the start-up work runs.
Rectangle {
    objectName: "bootLoading"
    color: palette.window

    Column {
        anchors.centerIn: parent
        spacing: 16
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "orvantis"
            font.family: "CormorantGaramond"
            font.pixelSize: 42
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
            Accessible.name: Qt.locale().name.startsWith("ru") ? "Загрузка Orvantis" : "Loading Orvantis"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Qt.locale().name.startsWith("ru") ? "Загрузка…" : "Loading…"
        }
    }
}

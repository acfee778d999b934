import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Main

ApplicationWindow {
    id: window
    required property PluginReadiness readiness

    width: 420
    height: 640
    visible: true
    title: "Orvantis"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Orvantis"
            font.pixelSize: 32
        }
        Label {
            objectName: "pluginStatus"
            Layout.alignment: Qt.AlignHCenter
            text: {
                switch (window.readiness.state) {
                case PluginReadiness.Ready: return "Plugin ready"
                case PluginReadiness.Failed: return "Plugin unavailable"
                default: return "Loading the plugin…"
                }
            }
        }
        Label {
            objectName: "pluginDetail"
            Layout.alignment: Qt.AlignHCenter
            text: window.readiness.detail
            opacity: 0.7
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Ui

// The bar at the bottom of the window: the home screen, the account and the
// settings. The destination that is the current path is drawn checked and
// does nothing when pressed.
ToolBar {
    id: bar
    // The path shown on top of the page stack.
    property string current: "/"
    signal chosen(string path)

    RowLayout {
        anchors.fill: parent
        Repeater {
            model: [{ name: "home", path: "/", text: L.navConnect }, { name: "account", path: "/account", text: L.account },
                    { name: "settings", path: "/settings", text: L.settings }]
            ToolButton {
                required property var modelData
                objectName: "nav_" + modelData.name
                Layout.fillWidth: true
                text: modelData.text
                checkable: false
                checked: bar.current === modelData.path
                font.bold: checked
                onClicked: if (!checked) bar.chosen(modelData.path)
            }
        }
    }
}

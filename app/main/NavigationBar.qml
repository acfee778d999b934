import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The bar at the bottom of the window: the home screen, the account and the
// settings. The destination that is the current path is drawn checked and
// does nothing when pressed.
ToolBar {
    id: bar
    required property var texts
    // The path shown on top of the page stack.
    property string current: "/"
    signal chosen(string path)

    RowLayout {
        anchors.fill: parent
        Repeater {
            model: [{ name: "home", path: "/" }, { name: "account", path: "/account" },
                    { name: "settings", path: "/settings" }]
            ToolButton {
                required property var modelData
                objectName: "nav_" + modelData.name
                Layout.fillWidth: true
                text: bar.texts[modelData.name]
                checkable: false
                checked: bar.current === modelData.path
                font.bold: checked
                onClicked: if (!checked) bar.chosen(modelData.path)
            }
        }
    }
}

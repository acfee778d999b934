import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The bar at the bottom of the inside screens: the home screen, the
// servers and the account. The current destination is drawn checked and
// does nothing when pressed.
ToolBar {
    id: bar
    required property var texts
    property string current: "home"
    signal chosen(string destination)

    RowLayout {
        anchors.fill: parent
        Repeater {
            model: ["home", "servers", "account"]
            ToolButton {
                required property string modelData
                objectName: "nav_" + modelData
                Layout.fillWidth: true
                text: bar.texts[modelData]
                checkable: false
                checked: bar.current === modelData
                font.bold: checked
                onClicked: if (!checked) bar.chosen(modelData)
            }
        }
    }
}

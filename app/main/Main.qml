import QtQuick
import QtQuick.Controls
import Orvantis.Main
import Orvantis.Home

ApplicationWindow {
    id: window
    required property BootstrapGate gate
    required property HomeController home

    width: 420
    height: 680
    visible: true
    title: "Orvantis"

    Loader {
        anchors.fill: parent
        sourceComponent: window.gate.state === BootstrapGate.Ready ? homeScreen
                       : window.gate.state === BootstrapGate.Failed ? failure
                       : loading
    }

    Component {
        id: loading
        SetupLoadingScreen {}
    }
    Component {
        id: homeScreen
        HomeScreen { home: window.home }
    }
    Component {
        id: failure
        Item {
            Label {
                objectName: "bootFailed"
                anchors.centerIn: parent
                text: window.gate.failureText
            }
        }
    }
}

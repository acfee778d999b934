import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Ui

// A server's latest measurement: a spinner while one runs and nothing is
// known yet, a bar (full for the fastest server) with the delay, or
// "no answer".
Item {
    id: mark
    // kind ("none", "measuring", "delay", "noAnswer"), fill, text.
    property var measurement: ({ kind: "none" })
    implicitWidth: 210
    implicitHeight: Math.max(spinner.implicitHeight, delayText.implicitHeight)

    BusyIndicator {
        id: spinner
        visible: mark.measurement.kind === "measuring"
        running: visible
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 22
        implicitHeight: 22
    }
    RowLayout {
        anchors.fill: parent
        visible: mark.measurement.kind === "delay" || mark.measurement.kind === "noAnswer"
        spacing: 8
        Rectangle {
            visible: mark.measurement.kind === "delay"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            height: 4
            radius: 2
            color: Theme.sunken
            Rectangle {
                width: parent.width * (mark.measurement.fill || 0)
                height: parent.height
                radius: 2
                color: Theme.success
            }
        }
        Item { visible: mark.measurement.kind === "noAnswer"; Layout.fillWidth: true }
        Label {
            id: delayText
            objectName: "delayText"
            textFormat: Text.PlainText
            text: mark.measurement.text || ""
            color: mark.measurement.kind === "noAnswer" ? Theme.textFaint : Theme.textSoft
            font.pixelSize: Theme.captionSize
        }
    }
}

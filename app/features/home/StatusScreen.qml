import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Home
import Orvantis.Ui

// The service's components one by one, when the status was fetched, and
// a refresh.
//
// Object names a test drives: statusScreen, statusBack, statusHeader, statusEmpty,
// statusRow_<i> (its text the component's name), statusRowState_<i>, statusUpdated, statusRefresh
Item {
    id: screen
    objectName: "statusScreen"
    required property ServiceStatusView status
    signal back()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }
    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        title: screen.status.pageHeader
        backName: "statusBack"
        titleName: "statusHeader"
        onBack: screen.back()
    }
    Label {
        objectName: "statusEmpty"
        visible: screen.status.pageRows.length === 0
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 32 }
        textFormat: Text.PlainText
        text: screen.status.pageEmpty
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.textSoft
    }
    ColumnLayout {
        visible: screen.status.pageRows.length > 0
        anchors { left: parent.left; right: parent.right; top: header.bottom; margins: 24 }
        spacing: 10
        Repeater {
            model: screen.status.pageRows
            RowLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    width: 10
                    height: 10
                    radius: 5
                    color: parent.modelData.up ? Theme.success : Theme.warning
                }
                Label {
                    objectName: "statusRow_" + parent.index
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: parent.modelData.name
                }
                Label {
                    objectName: "statusRowState_" + parent.index
                    textFormat: Text.PlainText
                    text: parent.modelData.state
                    color: Theme.textSoft
                }
            }
        }
        Label {
            objectName: "statusUpdated"
            textFormat: Text.PlainText
            text: screen.status.pageUpdated
            font.pixelSize: Theme.captionSize
            color: Theme.textFaint
        }
    }
    Button {
        objectName: "statusRefresh"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        text: screen.status.pageRefresh
        onClicked: screen.status.refresh()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Update
import Orvantis.Ui

// The offer of a newer version on the home screen: its notes, the download's
// progress, a failure's reason and the actions that fit the moment.
Frame {
    id: banner
    required property UpdateBannerController update
    objectName: "updateBanner"
    visible: update.visible

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "updateTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: banner.update.title
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "updateClose"
                visible: banner.update.closable
                text: "×"
                Accessible.name: banner.update.notNow
                onClicked: banner.update.dismiss()
            }
        }
        Label {
            objectName: "updateNotes"
            Layout.fillWidth: true
            visible: text.length > 0
            textFormat: Text.PlainText
            text: banner.update.notes
            wrapMode: Text.Wrap
            color: Theme.textSoft
        }
        ProgressBar {
            objectName: "updateProgress"
            Layout.fillWidth: true
            visible: banner.update.downloading
            indeterminate: !banner.update.progressKnown
            value: banner.update.progress
        }
        Label {
            objectName: "updateProgressText"
            Layout.fillWidth: true
            visible: text.length > 0
            textFormat: Text.PlainText
            text: banner.update.progressText
        }
        Label {
            objectName: "updateFailure"
            Layout.fillWidth: true
            visible: text.length > 0
            textFormat: Text.PlainText
            text: banner.update.failure
            wrapMode: Text.Wrap
            color: Theme.danger
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "updateInstall"
                visible: text.length > 0
                text: banner.update.mainAction
                highlighted: true
                onClicked: banner.update.install()
            }
            Button {
                objectName: "updateNotNow"
                visible: text.length > 0
                text: banner.update.notNow
                flat: true
                onClicked: banner.update.skip()
            }
            Button {
                objectName: "updateCancel"
                visible: text.length > 0
                text: banner.update.cancelLabel
                onClicked: banner.update.cancel()
            }
            Button {
                objectName: "updateOpenSite"
                visible: text.length > 0
                text: banner.update.openSite
                onClicked: banner.update.openDownloadPage()
            }
        }
    }
}

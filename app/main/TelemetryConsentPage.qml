import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvantis.Main
import Orvantis.Ui

// The telemetry question, asked once before home: what is sent, what never
// is, and the two answers. A decision that could not be stored is said
// (announced to assistive technology) and the answers stay open.
//
// Object names a test drives: consentPage, consentAllow, consentNotNow, consentSaveFailed
Item {
    id: page
    objectName: "consentPage"
    required property ConsentGate gate

    SanctuaryBackground { anchors.fill: parent }

    component Facts: ColumnLayout {
        id: facts
        property string heading
        property var lines: []
        Layout.fillWidth: true
        spacing: 4
        Label {
            textFormat: Text.PlainText
            text: facts.heading
            font.bold: true
            font.letterSpacing: 1
            color: Theme.textSoft
        }
        Repeater {
            model: facts.lines
            Label {
                required property string modelData
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "·  " + modelData
                wrapMode: Text.Wrap
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 40, 440)
            x: (scroller.availableWidth - width) / 2
            spacing: 14

            Label {
                Layout.topMargin: 28
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: L.consentTitle
                font.family: "CormorantGaramond"
                font.pixelSize: Theme.displaySize
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: L.consentBody
                wrapMode: Text.Wrap
            }
            Facts {
                heading: L.consentWhatWeSend
                lines: [L.consentSendVersion, L.consentSendConnection, L.consentSendCarrier, L.consentSendNodes]
            }
            Facts {
                heading: L.consentWhatWeNever
                lines: [L.consentNeverAddress, L.consentNeverWifi, L.consentNeverSites, L.consentNeverPersonal]
            }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: L.consentFooter
                wrapMode: Text.Wrap
                color: Theme.textSoft
            }
            Label {
                objectName: "consentSaveFailed"
                visible: page.gate.saveFailed
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: L.telemetrySaveFailed
                wrapMode: Text.Wrap
                color: Theme.danger
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 28
                spacing: 10
                Button {
                    objectName: "consentAllow"
                    Layout.fillWidth: true
                    text: L.consentAllow
                    highlighted: true
                    onClicked: page.gate.decide(true)
                }
                Button {
                    objectName: "consentNotNow"
                    Layout.fillWidth: true
                    text: L.consentNotNow
                    onClicked: page.gate.decide(false)
                }
            }
        }
    }
}

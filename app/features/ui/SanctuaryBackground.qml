import QtQuick
import Orvantis.Ui

// The full-window backdrop of the home screen: a quiet landscape in the
// palette's own tones under a vertical gradient, a little clearer while
// connected. Calm mode asks for a flat surface instead.
Item {
    id: backdrop
    // Connected and data flowing: the landscape shows a little more.
    property bool clear: false

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }
    Item {
        anchors.fill: parent
        visible: !Theme.calm
        opacity: backdrop.clear ? 0.9 : 0.6
        Behavior on opacity {
            enabled: !Theme.reducedMotion
            NumberAnimation { duration: 600 }
        }
        // Two far hills and a near one, each an ellipse cut by the window's bottom.
        Repeater {
            model: [{ x: -0.25, y: 0.62, w: 1.0, tone: Theme.accentSoft },
                    { x: 0.35, y: 0.68, w: 0.95, tone: Theme.sunken },
                    { x: -0.1, y: 0.8, w: 1.3, tone: Theme.accentSoft }]
            Rectangle {
                required property var modelData
                x: backdrop.width * modelData.x
                y: backdrop.height * modelData.y
                width: backdrop.width * modelData.w
                height: width * 0.38
                radius: width / 2
                color: modelData.tone
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.background }
                GradientStop { position: 0.45; color: Qt.alpha(Theme.background, 0.85) }
                GradientStop { position: 1.0; color: Qt.alpha(Theme.background, 0.15) }
            }
        }
    }
}

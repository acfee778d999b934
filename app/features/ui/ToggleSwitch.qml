import QtQuick
import QtQuick.Controls
import Orvantis.Ui

// An on/off switch drawn in the palette in use (see ChoiceButton for why).
Switch {
    id: control
    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 22
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.sunken
        border.width: control.visualFocus ? 2 : 1
        border.color: control.checked ? Theme.accent : Theme.textFaint
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - 3 : 3
            color: control.checked ? Theme.onAccent : Theme.textSoft
            Behavior on x {
                enabled: !Theme.reducedMotion
                NumberAnimation { duration: 120 }
            }
        }
    }
}

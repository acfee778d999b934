import QtQuick
import QtQuick.Controls
import Orvantis.Ui

// A choice among several, drawn in the palette in use: the desktop style's
// own rim is a darker shade of the page, which vanishes on a dark one.
RadioButton {
    id: control
    indicator: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: width / 2
        color: Theme.raised
        border.width: control.visualFocus ? 2 : 1.5
        border.color: control.checked || control.visualFocus ? Theme.accent : Theme.textFaint
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: Theme.accent
            visible: control.checked
        }
    }
}

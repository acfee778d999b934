import QtQuick
import QtQuick.Controls
import Orvantis.Ui

// The name of the field below it, which stays when the person types (the
// field's placeholder shows only a sample of what goes in).
Label {
    textFormat: Text.PlainText
    font.pixelSize: Theme.captionSize
    color: Theme.textSoft
}

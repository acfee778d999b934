import QtQuick
import Orvantis.Home
import Orvantis.Ui

// A kill switch block an earlier run left, which this run cannot remove
// without administrator rights: says why the internet is blocked and offers
// the restart that removes it. Object names: see NoticeBanner, with
// "killSwitch" as prefix.
NoticeBanner {
    required property HomeController home
    name: "killSwitch"
    visible: home.leftoverBlock
    danger: true
    tone: Theme.danger
    title: L.killSwitchLeftoverTitle
    subtitle: L.killSwitchLeftoverBody
    actionText: L.restartAsAdministrator
    onActionPressed: home.restartElevated()
    onClosePressed: home.dismissLeftoverBlock()
}

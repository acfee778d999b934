import QtQuick
import Orvantis.Account
import Orvantis.Ui

// A home screen banner about the subscription: its end coming or come, or
// its whitelist traffic running out. Warning colours until the last stage,
// danger colours then; "Renew" opens the web account, the close mark hides
// this stage for this period. Object names: see NoticeBanner, with the
// banner's `name` ("expiry" or "traffic") as prefix.
NoticeBanner {
    required property AccountBannerController banner
    visible: banner.visible
    danger: banner.danger
    tone: banner.danger ? Theme.danger : Theme.warning
    // The mark of the stage: "!" when it is over, a clock or a gauge before.
    mark: banner.danger ? "!" : name === "traffic" ? "◔" : "◷"
    title: banner.title
    subtitle: banner.subtitle
    actionText: L.renew
    onActionPressed: banner.renew()
    onClosePressed: banner.dismiss()
}

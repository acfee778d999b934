import QtQuick
import Orvantis.Home
import Orvantis.Ui

// The first of the service's notices on the home screen: danger and warning
// colours with an error mark, an accent colour with an announcement mark for
// the rest; the service's words as plain text; its button only when its link
// is one of the service's pages; the close mark hides it for good. Object
// names: see NoticeBanner, with "message" as prefix.
NoticeBanner {
    required property MessageBannerView message
    name: "message"
    visible: message.shown
    danger: message.importance === "danger"
    tone: message.importance === "danger" ? Theme.danger
        : message.importance === "warn" ? Theme.warning : Theme.accent
    mark: message.importance === "info" ? "✉" : "!"
    title: message.title
    subtitle: message.body
    actionText: message.actionLabel
    actionShown: message.actionShown
    onActionPressed: message.openAction()
    onClosePressed: message.close()
}

/*
 * Presents the front entry of the controller's shown notices as the banner's properties. Nothing
 * is cached: each getter asks first() again, and the controller's changed signal is passed on so
 * that QML rereads them. With no notice the texts are empty and the actions do nothing.
 */
#include "app/features/home/message_banner_view.h"

namespace orvantis::home {

MessageBannerView::MessageBannerView(messages::MessagesController& messages, OpenLink open, QObject* parent)
    : QObject(parent), messages_(messages), open_(std::move(open)) {
  connect(&messages_, &messages::MessagesController::changed, this, &MessageBannerView::changed);
}

// Null when there is no notice. The pointer refers into the controller's list, so fetch it anew
// instead of keeping it across changes.
const api::Notice* MessageBannerView::first() const {
  return messages_.shown().empty() ? nullptr : &messages_.shown().front();
}

QString MessageBannerView::importance() const {
  if (first() == nullptr) return QStringLiteral("info");
  switch (first()->importance) {
    case api::NoticeImportance::danger:
      return QStringLiteral("danger");
    case api::NoticeImportance::warn:
      return QStringLiteral("warn");
    case api::NoticeImportance::info:
      break;
  }
  return QStringLiteral("info");
}

QString MessageBannerView::title() const { return first() != nullptr ? first()->title : QString(); }

QString MessageBannerView::body() const { return first() != nullptr ? first()->body : QString(); }

bool MessageBannerView::actionShown() const { return first() != nullptr && messages_.actionShown(*first()); }

// Dereferencing the label relies on actionShown being true only for a notice that has one;
// openAction relies on the same for the link.
QString MessageBannerView::actionLabel() const { return actionShown() ? *first()->actionLabel : QString(); }

void MessageBannerView::openAction() {
  if (actionShown()) open_(*first()->actionUrl);
}

void MessageBannerView::close() {
  if (first() != nullptr) messages_.close(first()->id);
}

}  // namespace orvantis::home

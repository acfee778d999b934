/*
 * Fetches notices at start and on a repeating timer, drops those the user has closed, and signals
 * when the remaining list differs. Closed ids are loaded from preferences at construction and
 * written back on each close. Fetching and closing both end in publish, which filters and compares
 * before it signals.
 */
#include "app/core/messages/messages_controller.h"

#include <QPointer>

#include "app/core/foundation/debug_log.h"
#include "app/core/security_boundaries/url_policy.h"

namespace orvantis::messages {

MessagesController::MessagesController(Source source, PreferencesStore& preferences, ServiceHosts hosts,
                                       QObject* parent)
    : QObject(parent), source_(std::move(source)), preferences_(preferences), hosts_(std::move(hosts)) {
  for (const QString& text : preferences_.getStringList(QString::fromLatin1(kClosedKey)).value_or(QStringList())) {
    bool number = false;
    const qint64 id = text.toLongLong(&number);
    if (number) closed_.insert(id);
  }
  hourly_.setInterval(kInterval);
  connect(&hourly_, &QTimer::timeout, this, [this] { refresh(); });
  hourly_.start();
  // The zero timer puts the first fetch off until the event loop runs, after construction has
  // finished.
  QTimer::singleShot(0, this, [this] { refresh(); });
}

bool MessagesController::actionShown(const api::Notice& notice) const {
  return notice.actionLabel && !notice.actionLabel->isEmpty() && notice.actionUrl &&
         security::UrlPolicy::messageAction(*notice.actionUrl, hosts_);
}

QCoro::Task<> MessagesController::refresh() {
  // The controller may be destroyed while the fetch is suspended, so this guard is checked before
  // publishing.
  QPointer<MessagesController> self(this);
  std::vector<api::Notice> notices;
  try {
    notices = co_await source_();
  } catch (const std::exception& error) {
    if (self) debugLine(QStringLiteral("сообщения не взялись: ") + QString::fromUtf8(error.what()));
    co_return;
  }
  if (self) publish(std::move(notices));
}

void MessagesController::publish(std::vector<api::Notice> notices) {
  std::erase_if(notices, [this](const api::Notice& notice) { return closed_.contains(notice.id); });
  if (notices == shown_) return;
  shown_ = std::move(notices);
  emit changed();
}

void MessagesController::close(std::int64_t id) {
  closed_.insert(id);
  while (closed_.size() > kMostClosed) closed_.erase(closed_.begin());
  QStringList texts;
  for (const std::int64_t closed : closed_) texts.append(QString::number(closed));
  preferences_.setStringList(QString::fromLatin1(kClosedKey), texts);
  // Passing by value gives publish its own copy, so dropping the closed id makes it differ from
  // shown_.
  publish(shown_);
}

}  // namespace orvantis::messages

#pragma once
// The service's notices that the person has not closed, kept fresh: fetched
// once at creation and then hourly; a failed fetch keeps the list shown.
// Closed notices are remembered in the preferences across starts, the 500
// with the largest ids (ids grow, so the oldest closings go first).

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "app/core/api/notice.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/service_hosts.h"

namespace orvantis::messages {

inline constexpr char kClosedKey[] = "orvantis.messages.dismissed";

class MessagesController : public QObject {
  Q_OBJECT

 public:
  // The service's current notices, most important first; throws on failure.
  using Source = std::function<QCoro::Task<std::vector<api::Notice>>()>;

  static constexpr std::chrono::milliseconds kInterval{std::chrono::hours(1)};
  static constexpr std::size_t kMostClosed = 500;

  MessagesController(Source source, PreferencesStore& preferences, ServiceHosts hosts, QObject* parent = nullptr);

  // The notices to show, most important first.
  const std::vector<api::Notice>& shown() const { return shown_; }
  // Whether `notice` gets its button: a label, and a link to a page of the
  // service's site or CDN over https.
  bool actionShown(const api::Notice& notice) const;

  QCoro::Task<> refresh();
  void close(std::int64_t id);

 signals:
  void changed();

 private:
  void publish(std::vector<api::Notice> notices);

  Source source_;
  PreferencesStore& preferences_;
  ServiceHosts hosts_;
  std::set<std::int64_t> closed_;
  std::vector<api::Notice> shown_;
  QTimer hourly_;
};

}  // namespace orvantis::messages

#pragma once
// The session's cookies in memory, for the API client's tests: host-only
// cookies matched by host, path, Secure and expiry, the epoch and rollback
// rules of the session cookie manager, and switches to make storage fail.

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/api/session_cookies.h"

namespace orvantis::testing {

class MemorySessionCookies : public api::SessionCookies {
 public:
  QCoro::Task<api::LoadedCookies> load(QUrl url) override;
  QCoro::Task<> save(QUrl url, QList<QNetworkCookie> cookies, std::uint64_t epoch,
                     const CancelToken* cancel) override;
  QCoro::Task<bool> hasAccountSession(QUrl url) override;
  QCoro::Task<std::optional<QString>> refreshTokenFor(QUrl url) override;
  QCoro::Task<> operation(std::function<QCoro::Task<>()> action, std::function<bool()> rollbackOnFailure,
                          const CancelToken* cancel) override;
  QCoro::Task<> clear() override;

  // The value of the cookie `name` that `url` would be sent; none without one.
  std::optional<QByteArray> valueFor(const QUrl& url, const QByteArray& name) const;
  // Puts a cookie in place as if `url` had set it.
  void plant(const QUrl& url, QNetworkCookie cookie);
  std::size_t size() const { return entries_.size(); }
  // Answers whose cookies were stored.
  int storedAnswers() const { return storedAnswers_; }

  bool failLoads = false;
  bool failSaves = false;

 private:
  struct Entry {
    QString host;
    QNetworkCookie cookie;
  };
  std::vector<const Entry*> matching(const QUrl& url) const;
  void store(const QUrl& url, QNetworkCookie cookie);

  std::vector<Entry> entries_;
  std::uint64_t epoch_ = 0;
  int storedAnswers_ = 0;
};

}  // namespace orvantis::testing

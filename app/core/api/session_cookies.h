#pragma once
// What the API client needs of the session's cookies. The application binds
// the session cookie manager behind it, which serialises every jar access;
// the client itself never holds a cookie beyond one request.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/core/api/cancellation.h"

namespace orvantis::api {

// The cookies loaded for one request, with the session epoch they were
// loaded under: the request's mark for storing its answer's cookies.
struct LoadedCookies {
  QByteArray header;  // the Cookie header's value; empty when none apply
  std::uint64_t epoch = 0;
};

class SessionCookies {
 public:
  virtual ~SessionCookies() = default;

  // The Cookie header for `url` (none for a non-https URL). Throws when
  // the storage cannot be read.
  virtual QCoro::Task<LoadedCookies> load(QUrl url) = 0;

  // Stores the cookies an answer to `url` set, unless its request is no
  // longer current: its epoch is not the present one, or `cancel` was
  // cancelled. The client hands over neither redirects nor answers from
  // another origin. Throws when storing fails (after rolling the jar back).
  virtual QCoro::Task<> save(QUrl url, QList<QNetworkCookie> cookies, std::uint64_t epoch,
                             const CancelToken* cancel) = 0;

  // Whether the jar holds a non-empty `access_token` or `refresh_token`
  // for `url`; false for a non-https URL.
  virtual QCoro::Task<bool> hasAccountSession(QUrl url) = 0;

  // The first non-empty `refresh_token` for `url`; none for a non-https URL.
  virtual QCoro::Task<std::optional<QString>> refreshTokenFor(QUrl url) = 0;

  // Runs `action`. On any failure, cancellation included, the epoch moves on
  // (answers still in flight store nothing) and, when `rollbackOnFailure` is
  // given and still says so at that moment, the jar is put back as it was
  // before; then the failure is rethrown.
  virtual QCoro::Task<> operation(std::function<QCoro::Task<>()> action, std::function<bool()> rollbackOnFailure,
                                  const CancelToken* cancel) = 0;

  // Moves the epoch on, then deletes every cookie.
  virtual QCoro::Task<> clear() = 0;
};

}  // namespace orvantis::api

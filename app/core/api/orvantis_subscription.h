#pragma once
// The personal subscription record, from GET /subscription/current.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvantis::api {

struct OrvantisSubscription {
  QString url;
  QString status;
  QString planName;
  QDateTime expireAt;
  std::int64_t trafficLimit = 0;
  std::int64_t deviceLimit = 0;
  bool isTrial = false;
  std::optional<std::int64_t> usedTrafficBytes;

  // Absent or mistyped members keep their defaults; an absent or
  // unparsable `expire_at` becomes `now`.
  static OrvantisSubscription fromJson(const nlohmann::json& answer,
                                       const QDateTime& now = QDateTime::currentDateTime());

  bool isActive() const { return status.toUpper() == QStringLiteral("ACTIVE"); }
  // Whole days left, rounded up; 0 once expired.
  std::int64_t daysLeft(const QDateTime& now = QDateTime::currentDateTime()) const;
};

}  // namespace orvantis::api

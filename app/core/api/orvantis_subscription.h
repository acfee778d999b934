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
  // None when the service gave no date (or none that parses): no expiry to show.
  std::optional<QDateTime> expireAt;
  std::int64_t trafficLimit = 0;
  std::int64_t deviceLimit = 0;
  bool isTrial = false;
  std::optional<std::int64_t> usedTrafficBytes;

  // Absent or mistyped members keep their defaults.
  static OrvantisSubscription fromJson(const nlohmann::json& answer);

  bool isActive() const { return status.toUpper() == QStringLiteral("ACTIVE"); }
  // Whole days left, rounded up; 0 once expired; none without a date.
  std::optional<std::int64_t> daysLeft(const QDateTime& now = QDateTime::currentDateTime()) const;
};

}  // namespace orvantis::api

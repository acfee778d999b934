/*
 * Builds the personal subscription from the service's JSON and works out the days it has left.
 * Parsing puts a default in place of each unusable member, so one bad field does not lose the
 * record. The expiry stays optional from parsing through to the day count.
 */
#include "app/core/api/orvantis_subscription.h"

#include <cmath>

#include "app/core/service_answers/json_fields.h"

namespace orvantis::api {

OrvantisSubscription OrvantisSubscription::fromJson(const nlohmann::json& answer) {
  OrvantisSubscription subscription;
  subscription.url = answers::textOr(answer, "url", {});
  subscription.status = answers::textOr(answer, "status", {});
  subscription.planName = answers::textOr(answer, "plan_name", {});
  subscription.expireAt = answers::optionalDateTime(answer, "expire_at");
  subscription.trafficLimit = answers::optionalTruncated(answer, "traffic_limit").value_or(0);
  // Read by a different helper from the traffic limit above; both fall back to 0, so 0 also stands
  // for an absent limit.
  subscription.deviceLimit = answers::optionalInteger(answer, "device_limit").value_or(0);
  subscription.isTrial = answers::boolOr(answer, "is_trial", false);
  // Unlike the limit, a used amount that is not a whole number is not one at all.
  subscription.usedTrafficBytes = answers::optionalInteger(answer, "used_traffic_bytes");
  return subscription;
}

// Counts from `now` in 24-hour spans, not calendar days: 25 hours ahead is 25 / 24 = 1.04, so 2;
// exactly 24 hours is 1.
std::optional<std::int64_t> OrvantisSubscription::daysLeft(const QDateTime& now) const {
  if (!expireAt) return std::nullopt;
  const double hours = static_cast<double>(now.secsTo(*expireAt)) / 3600.0;
  const double days = std::ceil(hours / 24.0);
  // An expiry in the past gives zero or a negative number after rounding; both become 0.
  return days > 0 ? static_cast<std::int64_t>(days) : std::int64_t{0};
}

}  // namespace orvantis::api

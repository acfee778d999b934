#pragma once
// Whether the service offers group subscriptions, from GET /capabilities.

#include <nlohmann/json.hpp>

namespace orvantis::groups {

struct GroupCapabilities {
  bool groupSubscriptionsReadEnabled = false;
  bool groupSubscriptionsEnabled = false;

  // Requires `version` 1 and both flags booleans, reading on whenever
  // groups are; else AnswerFormatError "Invalid group capabilities response".
  static GroupCapabilities fromJson(const nlohmann::json& answer);

  friend bool operator==(const GroupCapabilities&, const GroupCapabilities&) = default;
};

}  // namespace orvantis::groups

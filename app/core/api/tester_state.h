#pragma once
// Membership of the testers' programme, from GET /tester, /tester/join and
// /tester/leave.

#include <nlohmann/json.hpp>

namespace orvantis::api {

struct TesterState {
  bool member = false;
  bool eligible = false;

  // Each true only when the member is exactly true.
  static TesterState fromJson(const nlohmann::json& answer);

  friend bool operator==(const TesterState&, const TesterState&) = default;
};

}  // namespace orvantis::api

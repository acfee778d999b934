#pragma once
// Faults switched on per route: a replaced status or body, a late answer, an
// answer that never comes, a reset connection, a redirect carrying session
// cookies, a body sent wrongly, or a host that refuses connections.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/devservice/body_shape.h"
#include "tools/devservice/host_role.h"

namespace orvantis::devservice {

struct FaultRule {
  std::optional<HostRole> host;  // none: every host
  std::optional<std::string> method;
  std::string route = "*";  // "*", a route pattern ("/sub/{code}") or a concrete path
  std::optional<int> status;
  std::optional<std::string> body;
  std::string contentType = "application/json";
  std::optional<std::string> location;          // a redirect target
  std::optional<std::string> sessionCookiesFor;  // e-mail of the account whose fresh session is set
  int delayMs = 0;
  bool stall = false;
  bool reset = false;
  bool refuse = false;
  BodyShape shape;
  std::optional<int> times;  // none: until replaced

  nlohmann::ordered_json describe() const;
};

// Throws std::invalid_argument naming the offending member.
std::vector<FaultRule> parseFaultRules(const nlohmann::json& document);

class FaultPlan {
 public:
  void replace(std::vector<FaultRule> rules) { rules_ = std::move(rules); }

  // The first rule for this request, counting one use of it.
  std::optional<FaultRule> take(HostRole host, const std::string& method, const std::string& pattern,
                                const std::string& path);

  bool refuses(HostRole host) const;

  nlohmann::ordered_json describe() const;

 private:
  std::vector<FaultRule> rules_;
};

}  // namespace orvantis::devservice

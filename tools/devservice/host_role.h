#pragma once
// The hosts the service plays, each on its own loopback listener.

#include <optional>
#include <string>
#include <string_view>

namespace orvantis::devservice {

enum class HostRole { primary, cdn, subscription, control };

inline std::string_view hostRoleName(HostRole role) {
  switch (role) {
    case HostRole::primary: return "primary";
    case HostRole::cdn: return "cdn";
    case HostRole::subscription: return "subscription";
    case HostRole::control: return "control";
  }
  return "";
}

inline std::optional<HostRole> parseHostRole(std::string_view name) {
  for (HostRole role : {HostRole::primary, HostRole::cdn, HostRole::subscription, HostRole::control}) {
    if (hostRoleName(role) == name) return role;
  }
  return std::nullopt;
}

}  // namespace orvantis::devservice

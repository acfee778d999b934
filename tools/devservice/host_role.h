#pragma once
// The hosts the service plays, each on its own loopback listener.

#include <optional>
#include <string>
#include <string_view>

namespace orvantis::devservice {

// `profiles`: group profiles, a host of their own apart from personal
// subscriptions, so the client must fetch a served link as given.
enum class HostRole { primary, cdn, subscription, profiles, control };

inline std::string_view hostRoleName(HostRole role) {
  switch (role) {
    case HostRole::primary: return "primary";
    case HostRole::cdn: return "cdn";
    case HostRole::subscription: return "subscription";
    case HostRole::profiles: return "profiles";
    case HostRole::control: return "control";
  }
  return "";
}

inline std::optional<HostRole> parseHostRole(std::string_view name) {
  for (HostRole role :
       {HostRole::primary, HostRole::cdn, HostRole::subscription, HostRole::profiles, HostRole::control}) {
    if (hostRoleName(role) == name) return role;
  }
  return std::nullopt;
}

}  // namespace orvantis::devservice

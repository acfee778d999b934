#pragma once
// What the Windows kill switch must know of the firewall before it relies
// on it: whether each profile's firewall is on, each profile's default
// actions (saved so a disarm gives back the person's own), and whether group
// policy overrides the local policy (then a local block would not hold).
// Behind this interface so the kill switch can be driven against a fake
// where the system cannot answer (Wine). Windows: win/system_firewall_state.h.

#include <array>
#include <optional>

namespace orvantis::platform {

// In the order netsh and the saved policy use them.
enum class FirewallProfile { kDomain = 0, kPrivate = 1, kPublic = 2 };
inline constexpr std::array<FirewallProfile, 3> kFirewallProfiles{FirewallProfile::kDomain, FirewallProfile::kPrivate,
                                                                  FirewallProfile::kPublic};

struct DefaultActions {
  bool blockInbound = true;
  bool blockOutbound = false;

  friend bool operator==(const DefaultActions&, const DefaultActions&) = default;
};

using FirewallPolicy = std::array<DefaultActions, kFirewallProfiles.size()>;

struct FirewallState {
  std::array<bool, kFirewallProfiles.size()> enabled{};
  FirewallPolicy policy{};
  bool groupPolicyOverride = false;
};

class FirewallStateSource {
 public:
  virtual ~FirewallStateSource() = default;
  // None when the system would not tell all of it.
  virtual std::optional<FirewallState> Read() = 0;
};

}  // namespace orvantis::platform

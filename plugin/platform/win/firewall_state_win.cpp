#include <windows.h>
// After windows.h, whose types it uses.
#include <netfw.h>

#include "plugin/platform/win/system_firewall_state.h"

namespace orvantis::platform {
namespace {

NET_FW_PROFILE_TYPE2 ProfileType(FirewallProfile profile) {
  switch (profile) {
    case FirewallProfile::kDomain:
      return NET_FW_PROFILE2_DOMAIN;
    case FirewallProfile::kPrivate:
      return NET_FW_PROFILE2_PRIVATE;
    case FirewallProfile::kPublic:
      break;
  }
  return NET_FW_PROFILE2_PUBLIC;
}

// COM for as long as the read takes, on whatever thread asks: the kill
// switch runs on threads of its own.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // RPC_E_CHANGED_MODE: the thread already runs COM its own way, which serves too.
  bool ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  const HRESULT result_;
};

std::optional<FirewallState> ReadFrom(INetFwPolicy2& policy) {
  FirewallState state;
  for (const FirewallProfile profile : kFirewallProfiles) {
    const auto at = static_cast<std::size_t>(profile);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    NET_FW_ACTION inbound = NET_FW_ACTION_BLOCK;
    NET_FW_ACTION outbound = NET_FW_ACTION_BLOCK;
    if (FAILED(policy.get_FirewallEnabled(ProfileType(profile), &enabled)) ||
        FAILED(policy.get_DefaultInboundAction(ProfileType(profile), &inbound)) ||
        FAILED(policy.get_DefaultOutboundAction(ProfileType(profile), &outbound))) {
      return std::nullopt;
    }
    state.enabled[at] = enabled != VARIANT_FALSE;
    state.policy[at] = {inbound != NET_FW_ACTION_ALLOW, outbound != NET_FW_ACTION_ALLOW};
  }
  NET_FW_MODIFY_STATE modify = NET_FW_MODIFY_STATE_GP_OVERRIDE;
  if (FAILED(policy.get_LocalPolicyModifyState(&modify))) return std::nullopt;
  state.groupPolicyOverride = modify == NET_FW_MODIFY_STATE_GP_OVERRIDE;
  return state;
}

}  // namespace

std::optional<FirewallState> SystemFirewallState::Read() {
  const ComScope com;
  if (!com.ready()) return std::nullopt;
  INetFwPolicy2* policy = nullptr;
  // __uuidof: the GUIDs come with the header, no import library holds them.
  if (FAILED(CoCreateInstance(__uuidof(NetFwPolicy2), nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwPolicy2),
                              reinterpret_cast<void**>(&policy))) ||
      policy == nullptr) {
    return std::nullopt;
  }
  std::optional<FirewallState> state = ReadFrom(*policy);
  policy->Release();
  return state;
}

}  // namespace orvantis::platform

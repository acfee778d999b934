/*
 * Arms and disarms a kill switch made of firewall rules and a persistent flag. Arm checks its
 * inputs, writes the flag and then applies the rules, while Disarm works in the opposite order.
 */
#include <unistd.h>

#include "plugin/platform/files.h"
#include "plugin/platform/persistent_flags.h"
#include "plugin/platform/posix/kill_switch_firewall.h"
#include "plugin/system/firewall_kill_switch.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis {
namespace {

constexpr char kArmedFlag[] = "KillSwitchArmed";
constexpr char kWorkFolderName[] = "tessel_vless";

void Record(const char* phase, const char* event) { native_diagnostics::Emit("VpnService", phase, event); }

class NftablesKillSwitch final : public KillSwitch {
 public:
  bool Arm(const std::string& applicationPath, const std::string& node) override {
    const std::optional<std::vector<platform::Ipv4Network>> servers = platform::ParseKillSwitchNodes(node);
    const platform::PrivateFolder folder = platform::OpenPrivateFolder(kWorkFolderName);
    if (applicationPath.empty() || !servers || geteuid() != 0 || folder.check != platform::FolderCheck::kPrivate) {
      Record("start", "failure");
      return false;
    }
    // Without a stored flag the firewall is left untouched, and this path returns without a
    // record.
    if (!system::WriteFlag(kArmedFlag, true)) return false;
    if (platform::ApplyKillSwitchFirewall(*servers, folder.path)) {
      // Emit drops raw_suppressed only together with the phase status, so this pair still reaches
      // the store.
      Record("start", "raw_suppressed");
      return true;
    }
    Record("start", "failure");
    // A failed apply is followed by a removal, and the flag stays set if that removal fails too.
    if (platform::RemoveKillSwitchFirewall()) system::WriteFlag(kArmedFlag, false);
    return false;
  }

  bool Disarm() override {
    if (!platform::RemoveKillSwitchFirewall()) {
      Record("stop", "failure");
      return false;
    }
    return system::WriteFlag(kArmedFlag, false);
  }

  bool ArmedFlag() override { return system::ReadFlag(kArmedFlag); }
};

}  // namespace

std::shared_ptr<KillSwitch> MakeFirewallKillSwitch() { return std::make_shared<NftablesKillSwitch>(); }

}  // namespace orvantis

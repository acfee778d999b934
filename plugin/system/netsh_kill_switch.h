#pragma once
// The Windows kill switch: the firewall's default outbound action set to
// block in every profile, with allow rules for the application, its core
// and tun2socks, loopback and the servers. Each step is one run of netsh
// (by the path given, never a search, each within its deadline: a run still
// going then is ended and counts as failed, so a late block cannot land
// after a disarm).
//
// Before the block: administrator rights, a firewall that is on in every
// profile and not overridden by group policy (else it would block nothing),
// then the profiles' default actions saved beside the armed flag, then the
// flag. A disarm gives back the saved actions first and deletes the rules
// only once they are back, so a failed disarm never leaves a block without
// the application's own way out. Arming again keeps the first saved policy.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/platform/firewall_state.h"
#include "plugin/services/plugin_services.h"

namespace orvantis {

inline constexpr char kKillSwitchArmedFlag[] = "KillSwitchArmed";
// The default actions the block replaced, as EncodePolicy writes them.
inline constexpr char kKillSwitchSavedPolicy[] = "KillSwitchSavedPolicy";

struct NetshKillSwitchSetup {
  std::filesystem::path netsh;  // not an absolute path to a file: every arm fails, nothing runs
  std::chrono::milliseconds deadline{std::chrono::seconds(15)};  // for each run
  // The programs besides the application that need their own way out (the
  // core, tun2socks), looked up at each arm.
  std::function<std::vector<std::filesystem::path>()> helperPrograms;
  std::function<bool()> elevated;
  std::shared_ptr<platform::FirewallStateSource> firewall;
};

class NetshKillSwitch final : public KillSwitch {
 public:
  explicit NetshKillSwitch(NetshKillSwitchSetup setup);

  bool Arm(const std::string& applicationPath, const std::string& node) override;
  // True once the saved default actions are back and the flag is cleared;
  // with no block (flag clear) only the rules are deleted.
  bool Disarm() override;
  bool ArmedFlag() override;

 private:
  bool Run(const std::string& command) const;
  void DeleteRules() const;
  // Arming's failure after the flag was set: whatever was done is undone.
  bool Undo();

  const NetshKillSwitchSetup setup_;
};

}  // namespace orvantis

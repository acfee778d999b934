/*
 * Assembles the Windows kill switch from a netsh path, a helper program lookup, an elevation check
 * and a firewall state reader. The factory only wires these parts together; the arming logic sits
 * in NetshKillSwitch.
 */
#include "plugin/engine/core_service.h"
#include "plugin/engine/windows_tunnel_handover.h"
#include "plugin/platform/elevation.h"
#include "plugin/platform/install_folders.h"
#include "plugin/platform/win/system_firewall_state.h"
#include "plugin/platform/win/system_windows_network.h"
#include "plugin/system/firewall_kill_switch.h"
#include "plugin/system/netsh_kill_switch.h"

namespace orvantis {
namespace {

// The core and tun2socks exactly where a start would run them from.
std::vector<std::filesystem::path> HelperPrograms() {
  // A program that is not found is left out, so the list holds zero to two paths, the core first.
  std::vector<std::filesystem::path> programs;
  if (std::optional<std::filesystem::path> core = engine::FindXrayExecutable()) programs.push_back(*core);
  if (std::optional<std::filesystem::path> tun2socks = engine::FindTun2Socks(platform::InstallFolders())) {
    programs.push_back(*tun2socks);
  }
  return programs;
}

}  // namespace

std::shared_ptr<KillSwitch> MakeFirewallKillSwitch() {
  return std::make_shared<NetshKillSwitch>(
      NetshKillSwitchSetup{.netsh = platform::SystemNetshPath().value_or(std::filesystem::path()),
                           .helperPrograms = HelperPrograms,
                           .elevated = system::IsProcessElevated,
                           .firewall = std::make_shared<platform::SystemFirewallState>()});
}

}  // namespace orvantis

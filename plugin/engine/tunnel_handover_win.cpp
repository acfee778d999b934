#include "plugin/engine/tunnel_handover.h"

#include "plugin/engine/core_service.h"
#include "plugin/engine/windows_tunnel_handover.h"
#include "plugin/platform/elevation.h"
#include "plugin/platform/install_folders.h"
#include "plugin/platform/win/system_route_table.h"
#include "plugin/platform/win/system_windows_network.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

// The system's network and route table, owned for as long as the run's
// handover that changes them.
class SystemTunnelHandover final : public TrafficHandover {
 public:
  explicit SystemTunnelHandover(WindowsTunnelSetup setup)
      : network_(platform::SystemNetshPath().value_or(std::filesystem::path())),
        handover_(network_, table_, std::move(setup)) {}

  std::optional<CoreRunConfig> Prepare(const std::string& config) override { return handover_.Prepare(config); }
  bool Engage(const std::atomic<bool>& active) override { return handover_.Engage(active); }
  void Release() override { handover_.Release(); }
  void AfterCore() override { handover_.AfterCore(); }
  std::chrono::milliseconds EngageAllowance() const override { return handover_.EngageAllowance(); }
  std::string Problem() const override { return handover_.Problem(); }
  const char* DiagnosticSource() const override { return handover_.DiagnosticSource(); }

 private:
  platform::SystemWindowsNetwork network_;
  platform::SystemRouteTable table_;
  WindowsTunnelHandover handover_;
};

}  // namespace

std::unique_ptr<TrafficHandover> MakeTunnelHandover(const std::vector<std::string>& bypassSubnets, PortProbe ports,
                                                    const std::filesystem::path& stateFolder, TunnelBackend backend) {
  WindowsTunnelSetup setup{.backend = backend, .ports = std::move(ports), .stateFolder = stateFolder};
  for (const std::string& subnet : bypassSubnets) {
    // Checked by the frame already; a network that does not read is never
    // routed anywhere.
    if (std::optional<platform::Ipv4Network> network = platform::ParseIpv4Network(subnet)) {
      setup.bypass.push_back(*network);
    }
  }
  setup.installFolders = platform::InstallFolders();
  if (std::optional<std::filesystem::path> core = FindXrayExecutable()) setup.coreFolder = core->parent_path();
  setup.start = platform::StartProcess;
  return std::make_unique<SystemTunnelHandover>(std::move(setup));
}

bool TunnelPossible() { return system::IsProcessElevated(); }

bool RemoveLeftoverTunnel(const std::filesystem::path& stateFolder) {
  const std::filesystem::path journal = platform::RouteJournalPath(stateFolder);
  std::error_code error;
  if (!std::filesystem::exists(journal, error)) return false;
  platform::SystemRouteTable table;
  const platform::LeftoverUndo undone = platform::UndoLeftover(journal, table);
  native_diagnostics::Emit("VpnService", "operation",
                           undone.error == platform::RouteChangeError::kNone ? "raw_suppressed" : "failure");
  return undone.removed > 0;
}

}  // namespace orvantis::engine

#pragma once
// The Windows full tunnel's handover: the machine's traffic goes into a
// virtual adapter, either the core's own ("tun" inbound, adapter
// "orvantis") or tun2socks' ("tessel_vless_tun", feeding the core's SOCKS
// inbound). The servers, name servers on the local network and the bypass
// subnets keep the physical way through exact route rows, recorded in an
// undo journal in the state folder before each is added.
//
// Every wait of Engage is bounded by one deadline for the whole start and
// ends as soon as the run is stopped. A failed Engage undoes what it did.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugin/engine/proxy_config.h"
#include "plugin/engine/traffic_handover.h"
#include "plugin/engine/windows_tunnel_plan.h"
#include "plugin/platform/ipv4_network.h"
#include "plugin/platform/process.h"
#include "plugin/platform/route_journal.h"
#include "plugin/platform/route_table.h"
#include "plugin/platform/windows_network.h"
#include "plugin/services/plugin_services.h"

namespace orvantis::engine {

inline constexpr char kBuiltInAdapterName[] = "orvantis";

struct WindowsTunnelTimings {
  std::chrono::milliseconds start{30000};       // all of Engage
  std::chrono::milliseconds adapter{15000};     // for the adapter to appear
  std::chrono::milliseconds route{5000};        // for the traffic to take the adapter
  std::chrono::milliseconds poll{250};          // between two looks at the system
  std::chrono::milliseconds adapterGone{5000};  // for the core's adapter to go after the core
};

using ProcessStarter = std::function<std::optional<platform::ProcessHandle>(const platform::ProcessOptions&)>;
// Every IPv4 address of a server's name or address text; none when it has none.
using ServerResolver = std::function<std::optional<std::vector<std::uint32_t>>(const std::string&)>;

struct WindowsTunnelSetup {
  TunnelBackend backend = TunnelBackend::kTun2Socks;
  std::vector<platform::Ipv4Network> bypass;
  PortProbe ports;
  // Where tun2socks.exe may be: the plugin's and the application's folders.
  std::vector<std::filesystem::path> installFolders;
  std::filesystem::path coreFolder;   // wintun.dll of the core's adapter is there
  std::filesystem::path stateFolder;  // private; the route journal's
  ProcessStarter start;
  ServerResolver resolve;  // empty: the system's resolver
  WindowsTunnelTimings timings;
};

class WindowsTunnelHandover final : public TrafficHandover {
 public:
  // `network` and `table` must outlive the handover.
  WindowsTunnelHandover(platform::WindowsNetwork& network, platform::RouteTable& table, WindowsTunnelSetup setup);

  std::optional<CoreRunConfig> Prepare(const std::string& config) override;
  bool Engage(const std::atomic<bool>& active) override;
  void Release() override;
  void AfterCore() override;
  std::chrono::milliseconds EngageAllowance() const override { return setup_.timings.start; }
  std::string Problem() const override { return problem_; }
  const char* DiagnosticSource() const override { return "VpnService"; }

 private:
  enum class Wait { kMet, kStopped, kStepOver, kStartOver };

  std::optional<CoreRunConfig> PrepareRun(const std::string& config);
  bool EngageTun2Socks(const std::atomic<bool>& active);
  bool EngageBuiltIn(const std::atomic<bool>& active);
  Wait WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds stepLimit,
               const std::atomic<bool>& active) const;
  bool ApplyRows(const std::vector<platform::RouteRow>& rows);
  // Undoes what Engage did so far and says why; false, for returning.
  bool Fail(Wait wait, std::string stepProblem);
  bool Fail(std::string problem);

  platform::WindowsNetwork& network_;
  platform::RouteTable& table_;
  const WindowsTunnelSetup setup_;
  platform::RouteChanges changes_;
  std::filesystem::path tun2socksPath_;
  int socksPort_ = 0;
  platform::BestRoute physical_;
  WindowsTunnelPlan plan_;
  std::optional<platform::ProcessHandle> tun2socks_;
  std::chrono::steady_clock::time_point startDeadline_;
  std::string problem_;
};

// tun2socks.exe in the first of `folders` that has it; never anywhere else.
std::optional<std::filesystem::path> FindTun2Socks(const std::vector<std::filesystem::path>& folders);

}  // namespace orvantis::engine

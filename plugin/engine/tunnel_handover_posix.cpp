#include <optional>

#include "plugin/engine/tunnel_config.h"
#include "plugin/engine/tunnel_handover.h"
#include "plugin/platform/ipv4_network.h"
#include "plugin/platform/name_lookup.h"
#include "plugin/platform/posix/tunnel_steering.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

constexpr char kUndoRecordName[] = "tunnel_steering";

std::filesystem::path UndoRecord(const std::filesystem::path& stateFolder) { return stateFolder / kUndoRecordName; }

void Record(const char* phase, const char* event) { native_diagnostics::Emit("VpnService", phase, event); }

// The port of a "127.0.0.1:N" address; 0 for anything else.
int LoopbackPort(const std::string& address) {
  constexpr std::string_view kLoopback = "127.0.0.1:";
  if (address.rfind(kLoopback, 0) != 0) return 0;
  try {
    const int port = std::stoi(address.substr(kLoopback.size()));
    return port > 0 && port <= 65535 ? port : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

std::string SteeringProblem(const platform::SteeringResult& result) {
  switch (result.error) {
    case platform::SteeringError::kNone:
      return {};
    case platform::SteeringError::kToolMissing:
      return "The full tunnel needs the system's " + result.detail + " tool";
    case platform::SteeringError::kRecordUnwritable:
      return "The full tunnel could not keep its undo record, so nothing was changed";
    case platform::SteeringError::kInvalid:
    case platform::SteeringError::kToolFailed:
      break;
  }
  return "The system refused the full tunnel's traffic rules";
}

class SteeringHandover final : public TrafficHandover {
 public:
  SteeringHandover(std::vector<platform::Ipv4Network> bypass, PortProbe ports, std::filesystem::path undoRecord)
      : bypass_(std::move(bypass)), ports_(std::move(ports)), undoRecord_(std::move(undoRecord)) {}

  std::optional<CoreRunConfig> Prepare(const std::string& config) override {
    std::optional<ProxyConfig> proxy = PrepareProxyConfig(config, ports_);
    if (!proxy) return std::nullopt;
    const int apiPort = LoopbackPort(proxy->apiAddress);
    steering_.inboundPort = static_cast<std::uint16_t>(ports_.findFree());
    if (apiPort == 0 || steering_.inboundPort == 0) {
      problem_ = "No free local port for the full tunnel";
      return std::nullopt;
    }
    std::optional<TunnelConfig> tunnel =
        PrepareLinuxTunnelConfig(proxy->text, steering_.inboundPort, platform::kCoreMark);
    if (!tunnel) {
      problem_ = "The configuration has no inbounds";
      return std::nullopt;
    }
    steering_.direct = bypass_;
    for (const std::string& server : tunnel->serverAddresses) {
      const std::optional<std::vector<std::uint32_t>> addresses = platform::LookUpIpv4(server);
      if (!addresses) {
        problem_ = "Could not find the address of the server " + server;
        return std::nullopt;
      }
      for (const std::uint32_t address : *addresses) steering_.direct.push_back({.address = address, .prefix = 32});
    }
    return CoreRunConfig{.text = std::move(tunnel->text),
                         .servingPorts = {apiPort},
                         .apiAddress = std::move(proxy->apiAddress),
                         .metricsPort = proxy->metricsPort};
  }

  bool Engage(const std::atomic<bool>&) override {
    const platform::SteeringResult applied = platform::ApplySteering(steering_, undoRecord_);
    if (applied.error == platform::SteeringError::kNone) {
      Record("start", "raw_suppressed");
      return true;
    }
    Record("start", "failure");
    problem_ = SteeringProblem(applied);
    return false;
  }

  void Release() override {
    if (platform::RemoveSteering(undoRecord_).error != platform::SteeringError::kNone) Record("stop", "failure");
  }

  std::string Problem() const override { return problem_; }
  const char* DiagnosticSource() const override { return "VpnService"; }

 private:
  const std::vector<platform::Ipv4Network> bypass_;
  PortProbe ports_;
  const std::filesystem::path undoRecord_;
  platform::TunnelSteering steering_;
  std::string problem_;
};

}  // namespace

// Linux steers into the core whichever backend the application asked for.
std::unique_ptr<TrafficHandover> MakeTunnelHandover(const std::vector<std::string>& bypassSubnets, PortProbe ports,
                                                    const std::filesystem::path& stateFolder, TunnelBackend) {
  std::vector<platform::Ipv4Network> bypass;
  for (const std::string& subnet : bypassSubnets) {
    // Checked by the frame already; a network that does not read is never
    // routed anywhere.
    if (std::optional<platform::Ipv4Network> network = platform::ParseIpv4Network(subnet)) bypass.push_back(*network);
  }
  return std::make_unique<SteeringHandover>(std::move(bypass), std::move(ports), UndoRecord(stateFolder));
}

bool TunnelPossible() { return platform::SteeringPossible(); }

bool RemoveLeftoverTunnel(const std::filesystem::path& stateFolder) {
  const std::filesystem::path record = UndoRecord(stateFolder);
  std::error_code error;
  if (!std::filesystem::exists(record, error)) return false;
  const bool removed = platform::RemoveSteering(record).error == platform::SteeringError::kNone;
  Record("operation", removed ? "raw_suppressed" : "failure");
  return removed;
}

}  // namespace orvantis::engine

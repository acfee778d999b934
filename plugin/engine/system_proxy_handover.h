#pragma once
// Proxy mode's handover: the core listens on loopback and the user's system
// proxy points at its SOCKS and HTTP inbounds until the run ends. Without
// proxy settings to set (no guard, or a system that has none) the core
// still runs and the application's own traffic can use it.

#include <optional>

#include "plugin/engine/proxy_config.h"
#include "plugin/engine/system_proxy_guard.h"
#include "plugin/engine/traffic_handover.h"

namespace orvantis::engine {

class SystemProxyHandover final : public TrafficHandover {
 public:
  SystemProxyHandover(SystemProxyGuard* guard, PortProbe ports) : guard_(guard), ports_(std::move(ports)) {}

  std::optional<CoreRunConfig> Prepare(const std::string& config) override;
  bool Engage(const std::atomic<bool>& active) override;
  void Release() override;
  std::string Problem() const override { return {}; }
  const char* DiagnosticSource() const override { return "ProxyService"; }

 private:
  SystemProxyGuard* guard_;  // may be null
  PortProbe ports_;
  int socksPort_ = 0;
  int httpPort_ = 0;
  bool proxySet_ = false;
};

}  // namespace orvantis::engine

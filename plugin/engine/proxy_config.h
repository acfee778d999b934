#pragma once
// Prepares the application's core configuration for a proxy-mode run: logs
// off, occupied inbound ports moved to free ones, traffic statistics, the
// statistics interface and the metrics endpoint (on a free loopback port)
// added. Only inbound listen ports are ever rewritten —
// never a server's port or a DNS port.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis::engine {

inline constexpr int kDefaultApiPort = 10085;

struct PortProbe {
  std::function<bool(int port)> isFree;  // 127.0.0.1:port can be bound now
  std::function<int()> findFree;         // a free loopback port, or 0
};

struct ProxyConfig {
  std::string text;
  int socksPort = 0;  // the inbound tagged "in_proxy", else the first SOCKS inbound; 0 when none
  int httpPort = 0;   // the first HTTP inbound; 0 when none
  std::string apiAddress;  // host:port of the statistics interface
  int metricsPort = 0;     // the loopback port of the metrics endpoint; 0 when there is none
};

// None when the configuration is not a JSON object.
std::optional<ProxyConfig> PrepareProxyConfig(std::string_view config, const PortProbe& ports);

}  // namespace orvantis::engine

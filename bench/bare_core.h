#pragma once
// The floor of the benches that start a core: the core program alone, started
// on a plain client configuration to a VLESS server, timed until its inbounds
// accept connections, then one HTTP request through its HTTP inbound.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvantis::bench {

struct BareCoreRun {
  double listeningMs = 0;  // from the start of the program until both inbounds accept
  double requestMs = 0;    // one GET through the HTTP inbound to a loopback site, after that
};

// None when the core did not listen or the request failed within 10 s.
// `folder` receives the configuration file.
std::optional<BareCoreRun> runBareCore(const std::string& corePath, const std::filesystem::path& folder,
                                       std::uint16_t vlessServerPort, std::uint16_t sitePort);

}  // namespace orvantis::bench

#pragma once
// What a test sees of the program from outside: where the
// GNOME proxy settings point, whether a request goes through them, and which
// processes run on files of a folder.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvantis::testing {

// The inbound ports of a core on 127.0.0.1 the system proxy points at.
struct LocalProxy {
  std::uint16_t socksPort = 0;
  std::uint16_t httpPort = 0;
};

// None unless the system proxy is on and points at 127.0.0.1.
std::optional<LocalProxy> localProxyInEffect();

// The body of http://127.0.0.1:<webPort>/ fetched through the HTTP proxy on <httpPort>.
std::optional<std::string> fetchThroughHttpProxy(std::uint16_t httpPort, std::uint16_t webPort);

// Live processes with an argument naming something inside `folder`.
std::vector<pid_t> processesUsing(const std::filesystem::path& folder);

}  // namespace orvantis::testing

#pragma once
// The service's command line.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvantis::devservice {

struct ListenAddress {
  std::string host;
  std::uint16_t port = 0;  // 0: pick a free port
};

struct CommandLine {
  std::filesystem::path stateDir;
  std::optional<std::filesystem::path> data;  // none: the embedded demo data
  std::optional<std::filesystem::path> faults;
  ListenAddress primary{"127.0.0.1", 0};
  ListenAddress cdn{"127.0.0.2", 0};
  ListenAddress subscription{"127.0.0.1", 0};
  ListenAddress profiles{"127.0.0.1", 0};
  ListenAddress control{"127.0.0.1", 0};
  std::map<std::string, int> serverPorts;  // --server NAME=PORT
};

inline constexpr const char* kUsage =
    "usage: orvantis_devservice --state-dir DIR [--data FILE] [--faults FILE]\n"
    "         [--primary 127.0.0.1:PORT] [--cdn 127.0.0.2:PORT] [--subscription 127.0.0.1:PORT]\n"
    "         [--profiles 127.0.0.1:PORT] [--control 127.0.0.1:PORT] [--server NAME=PORT]...\n"
    "PORT 0 picks a free port; the chosen ones are printed in the start line.\n";

// The parsed line, or the reason it was refused.
std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace orvantis::devservice

#pragma once
// The xray command lines the plugin uses, and nothing else.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvantis::xray_compat {

// `-config FILE`
struct RunConfig {
  std::string path;
};

// `-version` or `version`
struct ShowVersion {};

// `api statsquery` with the server as `-s H:P`, `-server H:P`, `-server=H:P`
// or `--server=H:P`, and an optional `-pattern P` (empty by default).
struct QueryStats {
  std::string server;
  std::string pattern;
};

using Command = std::variant<RunConfig, ShowVersion, QueryStats>;

// `args` excludes the program path. Empty when the line is not one of the above.
std::optional<Command> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace orvantis::xray_compat

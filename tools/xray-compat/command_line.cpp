/*
 * Recognises three command forms by exact shape and turns each into its own variant member; an
 * unexpected argument makes the whole line unrecognised rather than being skipped.
 */
#include "tools/xray-compat/command_line.h"

#include <cstddef>

namespace orvantis::xray_compat {
namespace {

std::optional<Command> ParseStatsQuery(const std::vector<std::string>& args) {
  QueryStats query;
  bool has_server = false;
  // args[0] and args[1] are "api statsquery".
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_next = i + 1 < args.size();
    // Takes the next argument whatever it looks like; a trailing -s has none and falls through to
    // the refusal. A repeated server replaces the earlier one.
    if ((arg == "-s" || arg == "-server" || arg == "--server") && has_next) {
      query.server = args[++i];
      has_server = true;
    } else if (arg.starts_with("-server=") || arg.starts_with("--server=")) {
      // Cuts at the first =, so -server=H:80 gives H:80.
      query.server = arg.substr(arg.find('=') + 1);
      has_server = true;
    } else if ((arg == "-pattern" || arg == "--pattern") && has_next) {
      query.pattern = args[++i];
    } else {
      return std::nullopt;
    }
  }
  // Catches -server= with nothing after it.
  if (!has_server || query.server.empty()) {
    return std::nullopt;
  }
  return query;
}

}  // namespace

std::optional<Command> ParseCommandLine(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "-config" && !args[1].empty()) {
    return RunConfig{args[1]};
  }
  if (args.size() == 1 && (args[0] == "-version" || args[0] == "version")) {
    return ShowVersion{};
  }
  if (args.size() >= 2 && args[0] == "api" && args[1] == "statsquery") {
    return ParseStatsQuery(args);
  }
  return std::nullopt;
}

}  // namespace orvantis::xray_compat

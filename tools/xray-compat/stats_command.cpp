/*
 * Answers a stats query by running v2ctl once and rewriting its text output as JSON. The request
 * is built by QueryStatsRequest, and the output passes through ParseQueryStatsText and
 * FormatStatsJson. A failed start, a non-zero exit and unreadable output each print to stderr and
 * return 1, with nothing written to stdout.
 */
#include <iostream>
#include <string_view>

#include "tools/xray-compat/captured_run.h"
#include "tools/xray-compat/commands.h"
#include "tools/xray-compat/stats_text.h"
#include "tools/xray-compat/v2ray_paths.h"

namespace orvantis::xray_compat {
namespace {

// v2ctl puts its usage text before the actual error; the error is the last line.
std::string_view LastLine(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  const auto newline = text.rfind('\n');
  return newline == std::string_view::npos ? text : text.substr(newline + 1);
}

}  // namespace

int QueryStatsCommand(const QueryStats& command) {
  const auto run = RunCaptured({kV2ctlPath, "api", "--server=" + command.server,
                                "StatsService.QueryStats", QueryStatsRequest(command.pattern)});
  if (!run) {
    std::cerr << "xray: cannot run " << kV2ctlPath << "\n";
    return 1;
  }
  if (run->exit_code != 0) {
    // The reason is taken from v2ctl's stdout when its stderr is empty.
    const std::string_view error = LastLine(run->err.empty() ? run->out : run->err);
    std::cerr << "xray: stats query to " << command.server << " failed: " << error << "\n";
    return 1;
  }
  const auto counters = ParseQueryStatsText(run->out);
  if (!counters) {
    std::cerr << "xray: unexpected answer from v2ctl:\n" << run->out;
    return 1;
  }
  std::cout << FormatStatsJson(*counters);
  return 0;
}

}  // namespace orvantis::xray_compat

/*
 * Runs the core program as a child process and turns its output into counters or a version string.
 * Both queries go through RunCore, which sets the working folder and the time limit, and both read
 * the output only after exit code 0.
 */
#include "plugin/engine/api_client.h"

#include "plugin/platform/run_with_deadline.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

constexpr std::chrono::seconds kQueryDeadline{3};

platform::CommandResult RunCore(const std::filesystem::path& core, std::vector<std::string> arguments) {
  platform::ProcessOptions options;
  options.program = core;
  options.arguments = std::move(arguments);
  options.workingFolder = core.parent_path();
  platform::CommandResult result = platform::RunWithDeadline(options, kQueryDeadline);
  if (result.timedOut) native_diagnostics::Emit("ProxyService", "operation", "raw_suppressed");
  return result;
}

}  // namespace

bool ApiClient::GetStats(CounterMap& counters) const {
  const platform::CommandResult result =
      RunCore(corePath_, {"api", "statsquery", "-s", address_, "-pattern", ""});
  if (result.exitCode != 0) return false;
  // Replaces the whole map, so a counter absent from this output does not linger from the last
  // sample.
  counters = ParseStatsQueryLines(result.output);
  return true;
}

std::string ApiClient::GetVersion() const {
  const platform::CommandResult result = RunCore(corePath_, {"version"});
  if (result.exitCode != 0) return {};
  // Without a line break, find gives npos and substr takes the whole output.
  return result.output.substr(0, result.output.find('\n'));
}

}  // namespace orvantis::engine

/*
 * Runs one shell command under a time limit and hands back its exit code, looking at the output
 * only to decide whether to record a fixed trace.
 */
#include "plugin/engine/run_hidden.h"

#include <algorithm>

#include "plugin/platform/run_with_deadline.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

constexpr std::chrono::seconds kDeadline{30};

// Empty text counts as only space, since all_of is true for an empty range.
bool OnlySpace(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
}

void Trace() { native_diagnostics::Emit("VpnService", "operation", "raw_suppressed"); }

}  // namespace

int RunHidden(const std::string& command) {
  const platform::CommandResult result =
      platform::RunWithDeadline(platform::ShellCommand(command), kDeadline);
  if (!result.started) {
    Trace();
    return -1;
  }
  // A command can print a complaint and still exit with 0, so visible output is traced too.
  if (result.exitCode != 0 || !OnlySpace(result.output)) {
    Trace();
    Trace();
    if (!result.output.empty()) Trace();
  }
  return result.exitCode;
}

}  // namespace orvantis::engine

/*
 * Runs one child process to its end under a single deadline that covers both reading its output
 * and fetching its exit code. The loop drains the output pipe in short polls until the writer
 * closes it, and only then asks for the code.
 */
#include "plugin/platform/run_with_deadline.h"

#include <algorithm>

namespace orvantis::platform {
namespace {

constexpr std::chrono::milliseconds kPoll{50};

std::chrono::milliseconds Until(std::chrono::steady_clock::time_point end) {
  return std::max<std::chrono::milliseconds>(
      std::chrono::milliseconds(0),
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
}

}  // namespace

CommandResult RunWithDeadline(const ProcessOptions& options, std::chrono::milliseconds deadline) {
  CommandResult result;
  std::optional<ProcessHandle> process = StartProcess(options);
  if (!process) return result;
  result.started = true;
  const auto end = std::chrono::steady_clock::now() + deadline;
  // Only this stream is drained, so error text reaches the result just in merged mode. The
  // deadline is checked after each read, which also stops a command that prints without pause;
  // what it printed so far is kept.
  while (process->Read(Stream::kOutput, result.output, std::min(kPoll, Until(end))) !=
         ReadStatus::kEnd) {
    if (Until(end).count() == 0) {
      result.timedOut = true;
      process->Close();
      return result;
    }
  }
  // The output closed, so the process is exiting; reading its code still has a deadline.
  if (std::optional<int> code = process->WaitForExit(Until(end))) {
    result.exitCode = *code;
  } else {
    // No code has two causes: still running means the time ran out, otherwise the code could not
    // be read.
    result.timedOut = process->IsRunning();
  }
  process->Close();
  return result;
}

}  // namespace orvantis::platform

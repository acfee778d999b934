#pragma once
// Runs a short command to its end with a deadline: the output is collected,
// and a command still running at the deadline is ended, never waited for.

#include <chrono>
#include <string>

#include "plugin/platform/process.h"

namespace orvantis::platform {

struct CommandResult {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // -1 when it did not start, timed out or could not be read
  std::string output;
};

CommandResult RunWithDeadline(const ProcessOptions& options, std::chrono::milliseconds deadline);

}  // namespace orvantis::platform

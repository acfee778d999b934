#pragma once
// Runs a helper program to completion and keeps what it printed.

#include <optional>
#include <string>
#include <vector>

namespace orvantis::xray_compat {

struct CapturedRun {
  int exit_code = 0;  // 128 + signal number when a signal ended it
  std::string out;
  std::string err;
};

// argv[0] is the program's full path; no shell is involved. Empty when the
// program cannot be started.
std::optional<CapturedRun> RunCaptured(const std::vector<std::string>& argv);

}  // namespace orvantis::xray_compat

#pragma once
// One start of the program `orvantis` as a child of the test: offscreen, its
// debug lines on and its stderr in a file, its temporary folder given (its
// runtime folder inside it). Every
// other setting (XDG folders, the session bus of the private Secret Service,
// the GSettings backend) is the test's own, inherited.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/child_process_posix.h"

namespace orvantis::testing {

class ProgramRun {
 public:
  ProgramRun(const std::filesystem::path& program, const std::filesystem::path& temp,
             std::filesystem::path errorFile);

  bool started() const { return process_.started(); }
  pid_t pid() const { return process_.pid(); }

  // What it wrote to stderr so far.
  std::string errorOutput() const;
  // Waits until its stderr holds `text`; false when it ended or `timeout` passed first.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);

  bool signal(int signal) const { return process_.Signal(signal); }
  // The wait status once it ended; empty after `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout) { return process_.WaitForExit(timeout); }
  // SIGKILL, and waits for it to be gone; false when it was gone already.
  bool kill();

 private:
  std::filesystem::path errorFile_;
  ChildProcess process_;
};

}  // namespace orvantis::testing

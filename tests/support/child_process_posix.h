#pragma once
// Child processes for tests (POSIX): start one and signal or await it, run
// one to completion with its output kept, and look at processes in /proc.
// Every program started here gets SIGKILL if the test process dies, so a
// crashed test leaves nothing running.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvantis::testing {

// A started program; stdout and stderr are the test's own. A child still
// running when the object goes is killed (SIGKILL) and reaped.
class ChildProcess {
 public:
  // argv[0] is the program's path. `extra_env` entries ("NAME=value") are
  // added to, or replace, the test's environment; a bare "NAME" removes it.
  // A non-empty `error_file` gets the program's stderr instead of the test
  // (truncated first); started() is false when it cannot be opened.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env = {},
               const std::string& error_file = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool Signal(int signal) const;
  // The wait status (see <sys/wait.h>) once it ended; empty after `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

struct FinishedRun {
  int exit_code = -1;  // 128 + signal number when a signal ended it
  std::string out;
  std::string err;
};

// Runs argv to its end, keeping what it printed; the program is killed when
// `timeout` passes first, and then the result is empty.
std::optional<FinishedRun> RunToCompletion(const std::vector<std::string>& argv,
                                           std::chrono::milliseconds timeout,
                                           const std::vector<std::string>& extra_env = {});

// Processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildPidsOf(pid_t parent);

// True while `pid` exists and is not a zombie.
bool ProcessIsRunning(pid_t pid);

// Checks `condition` every 20 ms until it holds (true) or `timeout` passes (false).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace orvantis::testing

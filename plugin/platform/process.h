#pragma once
// Child processes of the plugin: the core, its short-lived query commands and
// shell commands.
//
// `ProcessHandle` owns one child: move-only; `Close` (and destruction) ends
// the process and closes every handle; closing twice is harmless.
//
// Ending with the plugin: a child started with `endWithThisProcess` dies when
// the plugin's process dies, even by a crash. On Windows it runs in a job
// object that kills it when the last handle to the job closes. On Linux it
// gets its own process group and a parent-death signal — which the kernel
// ties to the *thread* that started the child, not the process: start a
// long-lived child from a thread that outlives it.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvantis::platform {

enum class OutputMode {
  kMerged,    // standard output and standard error on one pipe
  kSeparate,  // one pipe each
  // Both to the null device: for a long-lived child nobody reads, whose
  // writes must never block on a full pipe.
  kDiscarded,
};

struct ProcessOptions {
  std::filesystem::path program;       // absolute path; no search is made
  std::vector<std::string> arguments;  // UTF-8, passed as separate arguments
  // Windows only: a command line tail handed over as it is instead of the
  // quoted `arguments`, for cmd.exe, whose own parsing ignores the usual rules.
  std::string verbatimArguments;
  std::filesystem::path workingFolder; // empty: inherited
  // Variables (name, UTF-8 value) set for this child only, over a copy of this
  // process's environment; this process's own environment is never changed.
  std::vector<std::pair<std::string, std::string>> environment;
  OutputMode output = OutputMode::kMerged;
  bool endWithThisProcess = true;
};

enum class ReadStatus { kData, kNoData, kEnd };
enum class Stream { kOutput, kError };

class ProcessHandle {
 public:
  struct Native;

  ProcessHandle();
  explicit ProcessHandle(std::unique_ptr<Native> native);
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle();

  // Ends the process (its job or group) and closes every handle.
  void Close();
  // True only while a started process has not exited.
  bool IsRunning();
  // Waits at most `timeout`; the exit code once the process has exited and
  // the code could be read, none otherwise.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  // Appends what the stream holds to `out`, waiting at most `wait` for the
  // first byte. kEnd once the writer side is closed and everything was read.
  ReadStatus Read(Stream stream, std::string& out, std::chrono::milliseconds wait);

 private:
  std::unique_ptr<Native> native_;
};

// Starts the program; none when it could not be started.
std::optional<ProcessHandle> StartProcess(const ProcessOptions& options);

// The system's command interpreter running `command` (cmd.exe /c from
// System32 on Windows, /bin/sh -c on Linux). Callers validate every value
// they put into `command`.
ProcessOptions ShellCommand(const std::string& command);

}  // namespace orvantis::platform

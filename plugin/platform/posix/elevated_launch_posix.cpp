#include "plugin/platform/posix/elevated_launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

extern char** environ;

namespace orvantis::platform {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};
// The kernel keeps at most 15 bytes of a process's name.
constexpr std::size_t kNameBytes = 15;

std::optional<std::string> ProcessName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(in, name)) return std::nullopt;
  return name;
}

}  // namespace

bool LaunchElevatedThrough(const std::string& launcher, const std::string& program,
                           std::chrono::milliseconds patience) {
  std::string elevatedFlag = "--elevated";
  std::string launcherArg = launcher;
  std::string programArg = program;
  char* argv[] = {launcherArg.data(), programArg.data(), elevatedFlag.data(), nullptr};
  pid_t child = 0;
  // glibc's posix_spawn returns only after the exec, so from here on the
  // child carries the launcher's name, and a missing launcher is an error here.
  if (posix_spawn(&child, launcher.c_str(), nullptr, nullptr, argv, environ) != 0) return false;

  const std::string launcherName = std::filesystem::path(launcher).filename().string().substr(0, kNameBytes);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t waited = waitpid(child, &status, WNOHANG);
    // ECHILD: the host ignores SIGCHLD, so the exited child was reaped already.
    if (waited == child || (waited < 0 && errno != EINTR)) return false;
    if (const std::optional<std::string> name = ProcessName(child); name && *name != launcherName) return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  // Not SIGTERM: a launcher that ignored it would leave this call waiting for ever.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return false;
}

}  // namespace orvantis::platform

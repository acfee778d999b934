#include "plugin/platform/elevation.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "plugin/platform/executable_path.h"
#include "plugin/platform/posix/elevated_launch.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::system {
namespace {

// An absolute path: a PATH lookup could be steered to another program.
constexpr char kPkexec[] = "/usr/bin/pkexec";
// A polkit prompt has no time limit of its own; an unanswered one is given up.
constexpr std::chrono::minutes kPromptPatience{5};

}  // namespace

bool IsProcessElevated() { return geteuid() == 0; }

bool RestartElevated(std::function<void()> beforeExit) {
  const std::string program = platform::CurrentExecutablePath();
  const bool launched = !program.empty() && platform::LaunchElevatedThrough(kPkexec, program, kPromptPatience);
  native_diagnostics::Emit("TesselVless", "operation", "raw_suppressed");
  if (!launched) return false;
  // The pause lets the caller's answer leave the process before it ends.
  std::thread([beforeExit = std::move(beforeExit)] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    beforeExit();
    if (native_diagnostics::Store* store = native_diagnostics::GlobalStore()) store->Flush();
    // Quick exit: the other threads keep running, so static destructors must not.
    std::_Exit(0);
  }).detach();
  return true;
}

}  // namespace orvantis::system

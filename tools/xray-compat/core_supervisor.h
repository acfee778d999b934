#pragma once
// Runs the real core as a child that never outlives this process.
//
// The termination signals sent to this process are passed on to the core;
// the core gets SIGKILL when this process dies, and this process ends the
// core when its own parent dies (the parent being killed must not leave a
// core running).

#include <functional>
#include <string>
#include <vector>

namespace orvantis::xray_compat {

// How the core ended: an exit code, or the signal that killed it.
struct CoreEnd {
  int exit_code = 0;
  int signal = 0;
};

// Holds back SIGTERM, SIGINT, SIGHUP and SIGCHLD so they are handled in
// SuperviseCore; call before preparing anything that must be cleaned up.
void HoldCoreSignals();

// Starts argv (argv[0] a full path) with `input` as its standard input and
// waits for it to end; `started`, when given, runs once the core was started
// and fed. A core that cannot be started ends with exit code 127 after a
// message on stderr.
CoreEnd SuperviseCore(const std::vector<std::string>& argv, const std::string& input,
                      const std::function<void()>& started = {});

// Ends this process the way the core ended: same exit code, or same signal.
[[noreturn]] void EndLikeCore(const CoreEnd& end);

}  // namespace orvantis::xray_compat

#pragma once
// Administrator rights: whether this process has them, and restarting this
// program with them (UAC on Windows, pkexec on Linux).

#include <functional>

namespace orvantis::system {

// Windows: member of the local Administrators group with an elevated token.
// Linux: the effective user is root.
bool IsProcessElevated();

// Starts an elevated copy of this program with --elevated and, when it is on
// its way, ends this process with exit code 0: about 400 ms later (so the
// answer can still reach the caller) a thread of its own runs `beforeExit`,
// flushes the diagnostics log and exits. Blocks while the system's prompt shows.
//
// Windows: true when the user accepted the UAC prompt (ShellExecuteEx "runas").
// Linux: /usr/bin/pkexec shows the polkit prompt and then replaces itself with
// the program, so no "accepted" answer exists. The rule: pkexec exiting for any
// reason (126 dismissed, 127 not authorized, a missing agent...) means false;
// pkexec turning into the program means true. It is given five minutes for the
// prompt, after which it is stopped and the answer is false. No pkexec: false.
bool RestartElevated(std::function<void()> beforeExit);

}  // namespace orvantis::system

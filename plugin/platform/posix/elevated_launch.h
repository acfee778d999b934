#pragma once
// Starting this program again through an elevating launcher such as pkexec,
// which asks for authentication and then replaces itself with the program.

#include <chrono>
#include <string>

namespace orvantis::platform {

// Runs `launcher program --elevated` (no shell) and watches the launcher's
// process. True as soon as that process runs another program than the
// launcher (its name in /proc/<pid>/comm changed: authentication passed and
// the launcher exec'd the program). False when the launcher cannot be
// started or exits first, whatever its status (pkexec: 126 dismissed, 127
// not authorized or no agent), and when it is still undecided after
// patience, in which case it is killed.
//
// The name is watched rather than /proc/<pid>/exe or the effective user,
// because pkexec is set-user-ID root: its euid is 0 from the start and its
// exe link is closed to the user who started it.
bool LaunchElevatedThrough(const std::string& launcher, const std::string& program, std::chrono::milliseconds patience);

}  // namespace orvantis::platform

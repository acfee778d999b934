#pragma once
// The process-wide kill-switch arming state shared by every plugin object.
// It lives only in memory: after a restart it reads kOff even when the
// persistent armed flag is set.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace orvantis {

enum class KillSwitchArming : std::int32_t { kOff = 0, kArming = 1, kArmed = 2, kFailed = 3 };

std::atomic<std::int32_t>& KillSwitchStateValue();
// Held for a whole arming and a whole disarming (each on a thread of its own).
std::mutex& KillSwitchMutex();
// Bumped by every disarm before it waits for the mutex: an arming asked for
// before it finds another number and does nothing, so a disarm always wins
// over an arm it overtook.
std::atomic<std::uint64_t>& KillSwitchEpoch();

}  // namespace orvantis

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
// Held for a whole arming (on its thread) and a whole disarming (on the UI thread).
std::mutex& KillSwitchMutex();

}  // namespace orvantis

#include "plugin/frame/kill_switch_state.h"

namespace orvantis {

std::atomic<std::int32_t>& KillSwitchStateValue() {
  static std::atomic<std::int32_t> state{static_cast<std::int32_t>(KillSwitchArming::kOff)};
  return state;
}

std::mutex& KillSwitchMutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<std::uint64_t>& KillSwitchEpoch() {
  static std::atomic<std::uint64_t> epoch{0};
  return epoch;
}

}  // namespace orvantis

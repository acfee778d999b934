#include "app/core/probes/probe_shifts.h"

#include <set>
#include <utility>

namespace orvantis::probes {
namespace {

constexpr int kShiftStep = 10;

// Touched on the application's event loop only.
std::set<int>& held() {
  static std::set<int> shifts;
  return shifts;
}

}  // namespace

ProbeShift& ProbeShift::operator=(ProbeShift&& other) noexcept {
  if (this != &other) {
    if (value_ >= 0) held().erase(value_);
    value_ = std::exchange(other.value_, -1);
  }
  return *this;
}

ProbeShift::~ProbeShift() {
  if (value_ >= 0) held().erase(value_);
}

std::optional<ProbeShift> reserveProbeShift(std::string_view configText, const vpn::BindTest& bindTest) {
  for (int shift = kFirstProbeShift; shift <= kLastProbeShift; shift += kShiftStep) {
    if (!held().insert(shift).second) continue;
    if (vpn::allPortsFree(vpn::localPorts(configText, shift), bindTest)) return std::optional<ProbeShift>(std::in_place, shift);
    held().erase(shift);
  }
  return std::nullopt;
}

std::vector<int> probeShiftsInUse() { return {held().begin(), held().end()}; }

}  // namespace orvantis::probes

#pragma once
// Port shifts for temporary measurement cores: 100, 110, … 290, apart from
// the connection's 0–90. A shift is held by one measurement at a time across
// the whole process, so measurements running side by side never share ports.

#include <optional>
#include <string_view>
#include <vector>

#include "app/core/vpn_config/local_ports.h"

namespace orvantis::probes {

inline constexpr int kFirstProbeShift = 100;
inline constexpr int kLastProbeShift = 290;

// A held shift; released when the object goes.
class ProbeShift {
 public:
  explicit ProbeShift(int value) : value_(value) {}
  ProbeShift(ProbeShift&& other) noexcept : value_(other.value_) { other.value_ = -1; }
  ProbeShift& operator=(ProbeShift&& other) noexcept;
  ~ProbeShift();

  int value() const { return value_; }

 private:
  int value_;
};

// The first shift that no one holds and whose three local ports of
// `configText` pass `bindTest`; none when every one is held or busy.
std::optional<ProbeShift> reserveProbeShift(std::string_view configText,
                                            const vpn::BindTest& bindTest = vpn::canBindLoopback);

// The shifts held now, in ascending order.
std::vector<int> probeShiftsInUse();

}  // namespace orvantis::probes

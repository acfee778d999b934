// Port shifts of measurement cores: held apart across the process, skipped
// when their ports are busy, and released with their holder.

#include <gtest/gtest.h>

#include <set>

#include "app/core/probes/probe_shifts.h"

namespace orvantis::probes {
namespace {

const std::string kConfig = R"({"inbounds": [{"protocol": "socks", "port": 20000}]})";
const auto kAllFree = [](int) { return true; };

TEST(ProbeShifts, ParallelHoldersGetDistinctShiftsUntilNoneIsLeft) {
  std::vector<ProbeShift> held;
  while (auto shift = reserveProbeShift(kConfig, kAllFree)) held.push_back(std::move(*shift));
  ASSERT_EQ(held.size(), 20u);
  std::set<int> values;
  for (const ProbeShift& s : held) values.insert(s.value());
  EXPECT_EQ(values.size(), 20u);
  EXPECT_EQ(*values.begin(), kFirstProbeShift);
  EXPECT_EQ(*values.rbegin(), kLastProbeShift);
  EXPECT_EQ(probeShiftsInUse().size(), 20u);
  held.clear();
  EXPECT_TRUE(probeShiftsInUse().empty());
}

TEST(ProbeShifts, SkipsShiftsWithABusyPortAndReleasesThem) {
  // SOCKS of shift 100 is busy; the control port of shift 110 is busy.
  const std::set<int> busy{20100, 10085 + 110};
  const auto shift = reserveProbeShift(kConfig, [&](int port) { return !busy.contains(port); });
  ASSERT_TRUE(shift);
  EXPECT_EQ(shift->value(), 120);
  EXPECT_EQ(probeShiftsInUse(), std::vector<int>{120});
}

TEST(ProbeShifts, NoneWhenEveryPortIsBusy) {
  EXPECT_FALSE(reserveProbeShift(kConfig, [](int) { return false; }));
  EXPECT_TRUE(probeShiftsInUse().empty());
}

TEST(ProbeShifts, AMovedHolderReleasesOnce) {
  auto first = reserveProbeShift(kConfig, kAllFree);
  ASSERT_TRUE(first);
  {
    ProbeShift moved(std::move(*first));
    first.reset();
    EXPECT_EQ(probeShiftsInUse(), std::vector<int>{100});
  }
  EXPECT_TRUE(probeShiftsInUse().empty());
}

}  // namespace
}  // namespace orvantis::probes

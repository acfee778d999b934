/*
 * Checks how the local ports are derived and how a shift is found when some are taken.
 * mestnyePorty gives the three ports for one shift, vseSvobodny puts a list of ports to a bind
 * test, and svobodnyySdvig tries shifts until one passes. The bind tests are lambdas over fixed
 * numbers, so the results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "app/core/vpn_config/local_ports.h"

namespace orvantis::vpn {
namespace {

TEST(MestnyePorty, AreSocksHttpAndApiMovedByTheShift) {
  EXPECT_EQ(mestnyePorty("not json", 0), (std::vector<int>{10807, 10808, 10085}));
  // HTTP follows SOCKS by one: 2080 + 30 = 2110, then 2111, while the API port is 10085 + 30 =
  // 10115.
  EXPECT_EQ(mestnyePorty(R"({"inbounds": [{"protocol": "socks", "port": 2080}]})", 30),
            (std::vector<int>{2110, 2111, 10115}));
}

TEST(VseSvobodny, StopsAtTheFirstPortThatCannotBeBound) {
  std::vector<int> asked;
  const auto bindTest = [&](int port) {
    asked.push_back(port);
    return port != 2;
  };
  EXPECT_FALSE(vseSvobodny({1, 2, 3}, bindTest));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  EXPECT_TRUE(vseSvobodny({1, 3}, bindTest));
}

TEST(SvobodnyySdvig, GivesTheFirstShiftWhoseThreePortsAreFree) {
  const auto portsForShift = [](int shift) { return mestnyePorty("{}", shift); };
  const struct {
    std::set<int> taken;
    std::optional<int> shift;
  } rows[] = {
      {{}, 0},
      // Any one of the three ports taken moves the choice on.
      {{10808}, 10},
      {{10085, 10817, 10827}, 30},
      {{10085, 10095, 10105, 10115, 10125, 10135, 10145, 10155, 10165}, 90},
      {{10085, 10095, 10105, 10115, 10125, 10135, 10145, 10155, 10165, 10175}, std::nullopt},
  };
  // Shifts go up in tens from 0 to 90. In the third row 10085 blocks shift 0, 10817 blocks 10 and
  // 10827 blocks 20, leaving 30; ten taken API ports leave none.
  for (const auto& row : rows) {
    const auto bindTest = [&](int port) { return !row.taken.contains(port); };
    EXPECT_EQ(svobodnyySdvig(portsForShift, bindTest), row.shift);
  }
}

}  // namespace
}  // namespace orvantis::vpn

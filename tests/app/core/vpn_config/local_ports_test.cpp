/*
 * Checks how local ports follow from a configuration and a shift, and how the first usable shift
 * is found, with lambdas standing in for real binding so that the machine's own ports don't
 * matter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "app/core/vpn_config/local_ports.h"

namespace orvantis::vpn {
namespace {

TEST(LocalPorts, AreSocksHttpAndApiMovedByTheShift) {
  // Text that can't be parsed falls back to default ports. Below, SOCKS 2080 plus 30 gives 2110,
  // and HTTP takes the next port.
  EXPECT_EQ(localPorts("not json", 0), (std::vector<int>{10807, 10808, 10085}));
  EXPECT_EQ(localPorts(R"({"inbounds": [{"protocol": "socks", "port": 2080}]})", 30),
            (std::vector<int>{2110, 2111, 10115}));
}

TEST(AllPortsFree, StopsAtTheFirstPortThatCannotBeBound) {
  std::vector<int> asked;
  const auto bindTest = [&](int port) {
    asked.push_back(port);
    return port != 2;
  };
  EXPECT_FALSE(allPortsFree({1, 2, 3}, bindTest));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  EXPECT_TRUE(allPortsFree({1, 3}, bindTest));
}

TEST(FirstFreeShift, GivesTheFirstShiftWhoseThreePortsAreFree) {
  const auto portsForShift = [](int shift) { return localPorts("{}", shift); };
  // In the third row 10085 blocks shift 0, 10817 blocks 10 and 10827 blocks 20, leaving 30. The
  // last row blocks 0 through 90, so nothing is left.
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
  for (const auto& row : rows) {
    const auto bindTest = [&](int port) { return !row.taken.contains(port); };
    EXPECT_EQ(firstFreeShift(portsForShift, bindTest), row.shift);
  }
}

}  // namespace
}  // namespace orvantis::vpn

// Bypass networks as the plugin accepts them: whole, canonical, /8 to /32.

#include <gtest/gtest.h>

#include "plugin/platform/ipv4_network.h"

namespace orvantis::platform {
namespace {

TEST(Ipv4Network, OnlyACanonicalNetworkOfEightToThirtyTwoBitsIsAccepted) {
  const struct {
    const char* text;
    std::optional<Ipv4Network> network;
  } cases[] = {
      {"10.0.0.0/8", Ipv4Network{0x0A000000u, 8}},
      {"192.168.1.0/24", Ipv4Network{0xC0A80100u, 24}},
      {"203.0.113.7/32", Ipv4Network{0xCB007107u, 32}},
      {"10.0.0.1/8", std::nullopt},  // host bits set
      {"0.0.0.0/0", std::nullopt},   // wider than /8
      {"10.0.0.0/7", std::nullopt},
      {"10.0.0.0/33", std::nullopt},
      {"10.0.0.0/08", std::nullopt},  // prefix with a leading zero
      {"010.0.0.0/8", std::nullopt},  // address with a leading zero
      {"10.0.0/8", std::nullopt},
      {"10.0.0.0", std::nullopt},  // no prefix
      {"10.0.0.0/", std::nullopt},
      {" 10.0.0.0/8", std::nullopt},
      {"10.0.0.0/8 ", std::nullopt},
      {"10.0.0.0/8/8", std::nullopt},
      {"256.0.0.0/8", std::nullopt},
      {"::/8", std::nullopt},
      {"10.0.0.0/+8", std::nullopt},
      {"", std::nullopt},
  };
  // The quotes make blanks at either end visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(ParseIpv4Network(c.text), c.network) << '"' << c.text << '"';
}

TEST(Ipv4Network, TextIsReadToItsEndOnly) {
  // The length is given because a plain literal would end at the NUL: 10 characters, the NUL and 4
  // letters make 15. The first 10 alone parse, so it is the tail that is refused.
  const std::string_view withNul("10.0.0.0/8\0junk", 15);
  EXPECT_EQ(ParseIpv4Network(withNul), std::nullopt);
  EXPECT_EQ(ParseIpv4Network(withNul.substr(0, 10)), (Ipv4Network{0x0A000000u, 8}));
}

}  // namespace
TEST(Ipv4Network, TextIsWhatParsingReads) {
  // Each text is already canonical, so parsing and writing it must give the same characters back,
  // up to the address with all bits set.
  for (const char* text : {"10.0.0.0/8", "192.168.1.0/24", "203.0.113.9/32", "255.255.255.255/32"}) {
    const std::optional<Ipv4Network> network = ParseIpv4Network(text);
    ASSERT_TRUE(network) << text;
    EXPECT_EQ(Ipv4NetworkText(*network), text);
  }
}

}  // namespace orvantis::platform

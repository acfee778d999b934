// The kill switch's servers as the plugin accepts them: canonical IPv4 or
// IPv6 addresses and commas, nothing a firewall command could read more into.

#include <gtest/gtest.h>

#include "plugin/platform/node_addresses.h"

namespace orvantis::platform {
namespace {

using Addresses = std::vector<std::string>;

TEST(NodeAddresses, OnlyCanonicalAddressesSeparatedByCommasAreAccepted) {
  const struct {
    const char* text;
    std::optional<Addresses> addresses;
  } cases[] = {
      {"", Addresses{}},
      {"203.0.113.7", Addresses{"203.0.113.7"}},
      {"203.0.113.7,2001:db8::1", Addresses{"203.0.113.7", "2001:db8::1"}},
      {"::1", Addresses{"::1"}},
      {"2001:DB8::1", std::nullopt},    // upper-case hex
      {"2001:db8:0::1", std::nullopt},  // not the shortest form
      {"fe80::1%eth0", std::nullopt},   // a zone
      {"010.0.0.1", std::nullopt},      // a leading zero
      {"203.0.113.7,", std::nullopt},   // an empty item
      {",203.0.113.7", std::nullopt},
      {"203.0.113.7, 2001:db8::1", std::nullopt},
      {"203.0.113.0/24", std::nullopt},  // a network, not an address
      {"1.1.1.1 enable=no", std::nullopt},
      {"1.1.1.1\"", std::nullopt},
      {"example.com", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNodeAddresses(c.text), c.addresses) << '"' << c.text << '"';
}

TEST(NodeAddresses, TextIsReadToItsEndOnly) {
  EXPECT_EQ(ParseNodeAddresses(std::string_view("1.1.1.1\0,2.2.2.2", 15)), std::nullopt);
}

}  // namespace
}  // namespace orvantis::platform

// Route rows as the undo journal writes and reads them, and the rows the full
// tunnel may add at all.

#include <gtest/gtest.h>

#include <string_view>

#include "plugin/platform/route_rows.h"

namespace orvantis::platform {
namespace {

using namespace std::string_view_literals;
using Bytes = std::array<std::uint8_t, 16>;

RouteRow V4(Bytes destination, int prefixLength, Bytes nextHop = {}, std::uint32_t interfaceIndex = 12,
            std::uint32_t metric = 5) {
  return {RouteFamily::kIpv4, destination, prefixLength, nextHop, interfaceIndex, metric};
}

// Built the same way as the IPv4 rows, but here all 16 bytes count: {0x20, 0x01, 0x0d, 0xb8, 0, 0,
// 0, 1} is 2001:db8:0:1::, its last given byte ending the fourth group.
RouteRow V6(Bytes destination, int prefixLength, Bytes nextHop = {}, std::uint32_t interfaceIndex = 7,
            std::uint32_t metric = 5) {
  return {RouteFamily::kIpv6, destination, prefixLength, nextHop, interfaceIndex, metric};
}

// Only the first four bytes belong to an IPv4 address. The twelve after them have to stay zero, as
// a nonzero fifth byte makes the row malformed.
constexpr Bytes kGateway = {192, 0, 2, 1};
// This is fe80::1. The zeros are written out because the final 1 has to land in byte 15.
constexpr Bytes kLinkLocalGateway = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// Writer and reader are each held against the same literal text, not just against each other, so a
// change of format made in both at once still fails here. That matters for a journal, whose lines
// may be read back after they were written by an earlier run.
TEST(RouteRowText, EachRowHasOneLineThatReadsBackAsTheSameRow) {
  // The cases reach the edges of each field: prefix lengths 1, 32, 64 and 128, a metric of 0, and
  // 4294967295, the largest value 32 bits hold, which would print as -1 if it passed through a
  // signed type. The IPv6 rows also fix how a run of zeros is shortened.
  const struct {
    RouteRow row;
    const char* text;
  } cases[] = {
      {V4({10}, 8, kGateway), "4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5"},
      {V4({0}, 1, {}, 3, 0), "4 0.0.0.0/1 via 0.0.0.0 if 3 metric 0"},  // on-link, as on a PPP link
      {V4({128}, 1, {10, 8, 0, 1}, 21), "4 128.0.0.0/1 via 10.8.0.1 if 21 metric 5"},
      {V4({203, 0, 113, 7}, 32, kGateway, 4294967295u, 4294967295u),
       "4 203.0.113.7/32 via 192.0.2.1 if 4294967295 metric 4294967295"},
      {V6({}, 1), "6 ::/1 via :: if 7 metric 5"},
      {V6({0x80}, 1, kLinkLocalGateway), "6 8000::/1 via fe80::1 if 7 metric 5"},
      {V6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1}, 64), "6 2001:db8:0:1::/64 via :: if 7 metric 5"},
      {V6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 128, {}, 9, 0),
       "6 2001:db8::5/128 via :: if 9 metric 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RouteRowText(c.row), c.text);
    // The parser returns an optional, and comparing that with a plain row is false when it is
    // empty. A line that fails to parse is thus a reported mismatch and not a read of a missing
    // value.
    EXPECT_EQ(ParseRouteRow(c.text), c.row) << c.text;
  }
}

// The reader takes one spelling for a row, so even text that means the same, such as a prefix of
// 08 or an address of 2001:0db8::, is refused. Accepting it would let one row have several lines
// and break the exact match of text and row.
TEST(ParseRouteRow, AnythingButTheWrittenFormIsRefused) {
  // The sv suffix keeps the length of each literal. Without it the line ending in \0 would be cut
  // at that byte, turn into a valid row and be accepted. Among the numbers, 4294967296 is one more
  // than 32 bits hold and would wrap to interface 0 if it were not checked.
  const std::string_view refused[] = {
      ""sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5 "sv,  // space at either end
      " 4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5"sv,
      "4  10.0.0.0/8 via 192.0.2.1 if 12 metric 5"sv,  // two spaces
      "4\t10.0.0.0/8 via 192.0.2.1 if 12 metric 5"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5\r"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5\0"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 12"sv,  // words missing, extra, out of order, misspelt
      "4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5 metric 5"sv,
      "4 10.0.0.0/8 if 12 via 192.0.2.1 metric 5"sv,
      "4 10.0.0.0/8 VIA 192.0.2.1 if 12 metric 5"sv,
      "5 10.0.0.0/8 via 192.0.2.1 if 12 metric 5"sv,  // family
      "04 10.0.0.0/8 via 192.0.2.1 if 12 metric 5"sv,
      "6 10.0.0.0/8 via 192.0.2.1 if 12 metric 5"sv,
      "4 ::/1 via :: if 7 metric 5"sv,
      "4 10.0.0.0/8 via :: if 12 metric 5"sv,
      "6 ::/1 via 192.0.2.1 if 7 metric 5"sv,
      "4 10.0.0.0/33 via 192.0.2.1 if 12 metric 5"sv,  // prefix
      "6 ::/129 via :: if 7 metric 5"sv,
      "4 10.0.0.0/08 via 192.0.2.1 if 12 metric 5"sv,
      "4 10.0.0.0/+8 via 192.0.2.1 if 12 metric 5"sv,
      "4 10.0.0.0/-1 via 192.0.2.1 if 12 metric 5"sv,
      "4 10.0.0.0/ via 192.0.2.1 if 12 metric 5"sv,
      "4 10.0.0.0 via 192.0.2.1 if 12 metric 5"sv,
      "4 10.0.0.0/8/8 via 192.0.2.1 if 12 metric 5"sv,
      "4 010.0.0.0/8 via 192.0.2.1 if 12 metric 5"sv,  // addresses in a form inet_ntop never writes
      "4 10.0.0/8 via 192.0.2.1 if 12 metric 5"sv,
      "4 10.0.0.0/8 via 192.0.2.01 if 12 metric 5"sv,
      "4 10.0.0.0/8 via 192.0.2.256 if 12 metric 5"sv,
      "6 2001:DB8::/32 via :: if 7 metric 5"sv,
      "6 2001:0db8::/32 via :: if 7 metric 5"sv,
      "6 0::/1 via :: if 7 metric 5"sv,
      "6 ::/1 via fe80::1%7 if 7 metric 5"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 012 metric 5"sv,  // numbers
      "4 10.0.0.0/8 via 192.0.2.1 if -1 metric 5"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 4294967296 metric 5"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 99999999999 metric 5"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 12 metric +5"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5x"sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 12 metric "sv,
      "4 10.0.0.0/8 via 192.0.2.1 if 0x0c metric 5"sv,
  };
  for (const std::string_view text : refused) {
    // The quotes in the message make a space at either end visible when a case fails.
    EXPECT_EQ(ParseRouteRow(text), std::nullopt) << '"' << text << '"';
  }
}

// The default route itself is refused, while the two /1 halves pass: together they cover every
// address, and being longer than /0 they win over an existing default without replacing it.
TEST(CheckTunnelRoute, OnlyCaptureHalvesAndServerOrBypassRoutesPass) {
  // The helper can only build IPv4 rows, so the family is overwritten afterwards with a number the
  // check must not recognise.
  RouteRow unknownFamily = V4({10}, 8, kGateway);
  unknownFamily.family = static_cast<RouteFamily>(5);
  const struct {
    const char* name;
    RouteRow row;
    // The exact reason is compared, so a row refused by the wrong check fails as well. A negative
    // prefix shares its reason with one that is too long.
    RouteRowRefusal refusal;
  } cases[] = {
      {"low half", V4({0}, 1, kGateway), RouteRowRefusal::kNone},
      {"high half", V4({128}, 1, kGateway), RouteRowRefusal::kNone},
      {"on-link half", V4({0}, 1), RouteRowRefusal::kNone},
      {"IPv6 low half", V6({}, 1), RouteRowRefusal::kNone},
      {"IPv6 high half", V6({0x80}, 1, kLinkLocalGateway), RouteRowRefusal::kNone},
      {"server", V4({203, 0, 113, 7}, 32, kGateway), RouteRowRefusal::kNone},
      {"IPv6 server", V6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 128, kLinkLocalGateway),
       RouteRowRefusal::kNone},
      {"bypass subnet", V4({192, 168}, 16, kGateway), RouteRowRefusal::kNone},
      {"next to this network", V4({1}, 8, kGateway), RouteRowRefusal::kNone},
      {"next to link-local", V4({169, 253}, 16, kGateway), RouteRowRefusal::kNone},
      {"below multicast", V4({223, 255, 255}, 24, kGateway), RouteRowRefusal::kNone},
      {"IPv4 default", V4({}, 0, kGateway), RouteRowRefusal::kDefaultRoute},
      {"IPv6 default", V6({}, 0, kLinkLocalGateway), RouteRowRefusal::kDefaultRoute},
      {"this network", V4({}, 8, kGateway), RouteRowRefusal::kReservedRange},
      {"inside this network", V4({0, 1, 2, 3}, 32, kGateway), RouteRowRefusal::kReservedRange},
      {"loopback", V4({127}, 8, kGateway), RouteRowRefusal::kReservedRange},
      {"loopback host", V4({127, 0, 0, 1}, 32, kGateway), RouteRowRefusal::kReservedRange},
      {"link-local", V4({169, 254}, 16, kGateway), RouteRowRefusal::kReservedRange},
      {"link-local host", V4({169, 254, 169, 254}, 32, kGateway), RouteRowRefusal::kReservedRange},
      {"multicast", V4({224}, 4, kGateway), RouteRowRefusal::kReservedRange},
      {"inside multicast", V4({239, 1}, 16, kGateway), RouteRowRefusal::kReservedRange},
      {"limited broadcast", V4({255, 255, 255, 255}, 32, kGateway), RouteRowRefusal::kReservedRange},
      {"IPv6 unspecified", V6({}, 128), RouteRowRefusal::kReservedRange},
      {"IPv6 loopback", V6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128), RouteRowRefusal::kReservedRange},
      {"IPv6 link-local", V6({0xfe, 0x80}, 10), RouteRowRefusal::kReservedRange},
      {"inside IPv6 link-local", V6({0xfe, 0xbf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128),
       RouteRowRefusal::kReservedRange},
      {"IPv6 multicast", V6({0xff}, 8), RouteRowRefusal::kReservedRange},
      {"IPv6 all nodes", V6({0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128),
       RouteRowRefusal::kReservedRange},
      {"host bits", V4({10, 0, 0, 1}, 8, kGateway), RouteRowRefusal::kHostBitsSet},
      {"host bits of a half", V6({0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1),
       RouteRowRefusal::kHostBitsSet},
      {"host bits of a default", V4({0, 0, 0, 1}, 0, kGateway), RouteRowRefusal::kHostBitsSet},
      {"IPv4 prefix 33", V4({10}, 33, kGateway), RouteRowRefusal::kPrefixTooLong},
      {"IPv6 prefix 129", V6({}, 129), RouteRowRefusal::kPrefixTooLong},
      {"negative prefix", V4({10}, -1, kGateway), RouteRowRefusal::kPrefixTooLong},
      {"unknown family", unknownFamily, RouteRowRefusal::kMalformed},
      {"IPv4 destination past four bytes", V4({10, 0, 0, 0, 1}, 8, kGateway), RouteRowRefusal::kMalformed},
      {"IPv4 next hop past four bytes", V4({10}, 8, {192, 0, 2, 1, 1}), RouteRowRefusal::kMalformed},
      {"no interface", V4({10}, 8, kGateway, 0), RouteRowRefusal::kNoInterface},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckTunnelRoute(c.row), c.refusal) << c.name;
}

}  // namespace
}  // namespace orvantis::platform

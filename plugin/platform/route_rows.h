#pragma once
// One row of the system's route table as the Windows full tunnel adds it:
// an exact destination prefix, next hop and interface, so that removing it
// later names that row and nothing else.
//
// Text form, one line per row, as the undo journal keeps it:
//   "4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5"
//   "6 ::/1 via :: if 7 metric 5"
// A next hop of all zeros is on-link: the interface itself is the way (PPP
// and LTE links carry their default route like that), so the interface index
// is always part of the row.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis::platform {

enum class RouteFamily : std::uint8_t { kIpv4 = 4, kIpv6 = 6 };

struct RouteRow {
  RouteFamily family = RouteFamily::kIpv4;
  // Network byte order; an IPv4 row uses the first four bytes, the rest stay zero.
  std::array<std::uint8_t, 16> destination{};
  int prefixLength = 0;
  std::array<std::uint8_t, 16> nextHop{};  // all zero: on-link
  std::uint32_t interfaceIndex = 0;
  std::uint32_t metric = 0;

  friend bool operator==(const RouteRow&, const RouteRow&) = default;
};

// The row's line, without its line feed.
std::string RouteRowText(const RouteRow& row);

// The row the whole of `text` names in the form RouteRowText writes: single
// spaces, addresses as inet_ntop writes them and of the row's family, a
// prefix the family allows, decimal numbers without sign or leading zeros.
// Anything else gives none. Whether the tunnel may add the row is
// CheckTunnelRoute's question.
std::optional<RouteRow> ParseRouteRow(std::string_view text);

enum class RouteRowRefusal {
  kNone,
  kMalformed,      // unknown family, or an IPv4 row with bytes past the fourth
  kPrefixTooLong,  // longer than 32 (IPv4) or 128 (IPv6) bits, or negative
  kHostBitsSet,    // the destination has bits set past the prefix
  kDefaultRoute,   // 0.0.0.0/0 or ::/0: the tunnel captures with two halves instead
  kReservedRange,  // inside a range that stays on this machine or its link
  kNoInterface,    // interface index 0 names no interface
};

// Whether the full tunnel may add `row`: the capture halves 0.0.0.0/1,
// 128.0.0.0/1, ::/1 and 8000::/1, and host and network routes for servers
// and bypass subnets. Never the default routes, nor anything inside
// 0.0.0.0/8, 127.0.0.0/8, 169.254.0.0/16, 224.0.0.0/4, 255.255.255.255,
// ::/128, ::1, fe80::/10 or ff00::/8.
RouteRowRefusal CheckTunnelRoute(const RouteRow& row);

}  // namespace orvantis::platform

#include "plugin/platform/route_rows.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <vector>

namespace orvantis::platform {
namespace {

using Bytes = std::array<std::uint8_t, 16>;

struct Range {
  Bytes network;
  int prefixLength;
};

// Ranges no tunnel route may lie inside: they stay on this machine or its
// link whatever the tunnel does.
const Range kReservedIpv4[] = {
    {{0, 0, 0, 0}, 8},           // this network
    {{127, 0, 0, 0}, 8},         // loopback
    {{169, 254, 0, 0}, 16},      // link-local
    {{224, 0, 0, 0}, 4},         // multicast
    {{255, 255, 255, 255}, 32},  // limited broadcast
};
const Range kReservedIpv6[] = {
    {{}, 128},                                                // unspecified
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128},  // loopback
    {{0xfe, 0x80}, 10},                                       // link-local
    {{0xff}, 8},                                              // multicast
};

int AddressFamilyOf(RouteFamily family) { return family == RouteFamily::kIpv4 ? AF_INET : AF_INET6; }
int AddressBytes(RouteFamily family) { return family == RouteFamily::kIpv4 ? 4 : 16; }

bool SamePrefix(const Bytes& a, const Bytes& b, int bits) {
  for (int i = 0; i < bits; ++i) {
    const int mask = 0x80 >> (i % 8);
    if ((a[i / 8] & mask) != (b[i / 8] & mask)) return false;
  }
  return true;
}

bool HostBitsSet(const Bytes& address, int prefixLength, int bytes) {
  for (int i = prefixLength; i < bytes * 8; ++i) {
    if ((address[i / 8] & (0x80 >> (i % 8))) != 0) return true;
  }
  return false;
}

std::string AddressText(RouteFamily family, const Bytes& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(AddressFamilyOf(family), address.data(), text, sizeof(text)) == nullptr) return "?";
  return text;
}

// inet_pton's leniency differs between systems: only the form inet_ntop
// writes back is accepted, so one row has one text.
std::optional<Bytes> ParseAddress(RouteFamily family, std::string_view text) {
  const std::string address(text);
  Bytes parsed{};
  if (inet_pton(AddressFamilyOf(family), address.c_str(), parsed.data()) != 1) return std::nullopt;
  if (AddressText(family, parsed) != address) return std::nullopt;
  return parsed;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t largest) {
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > largest) return std::nullopt;
  return value;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t space = text.find(' ');
    words.push_back(text.substr(0, space));
    if (space == std::string_view::npos) return words;
    text.remove_prefix(space + 1);
  }
}

}  // namespace

std::string RouteRowText(const RouteRow& row) {
  return std::to_string(static_cast<int>(row.family)) + ' ' + AddressText(row.family, row.destination) + '/' +
         std::to_string(row.prefixLength) + " via " + AddressText(row.family, row.nextHop) + " if " +
         std::to_string(row.interfaceIndex) + " metric " + std::to_string(row.metric);
}

std::optional<RouteRow> ParseRouteRow(std::string_view text) {
  // An empty word (two spaces, a space at either end) fails its own check.
  const std::vector<std::string_view> words = Words(text);
  if (words.size() != 8 || words[2] != "via" || words[4] != "if" || words[6] != "metric") return std::nullopt;

  RouteRow row;
  if (words[0] == "4") {
    row.family = RouteFamily::kIpv4;
  } else if (words[0] == "6") {
    row.family = RouteFamily::kIpv6;
  } else {
    return std::nullopt;
  }
  const std::string_view network = words[1];
  const std::size_t slash = network.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<Bytes> destination = ParseAddress(row.family, network.substr(0, slash));
  const std::optional<std::uint64_t> prefixLength =
      ParseDecimal(network.substr(slash + 1), static_cast<std::uint64_t>(AddressBytes(row.family)) * 8);
  const std::optional<Bytes> nextHop = ParseAddress(row.family, words[3]);
  const std::optional<std::uint64_t> interfaceIndex = ParseDecimal(words[5], UINT32_MAX);
  const std::optional<std::uint64_t> metric = ParseDecimal(words[7], UINT32_MAX);
  if (!destination || !prefixLength || !nextHop || !interfaceIndex || !metric) return std::nullopt;

  row.destination = *destination;
  row.prefixLength = static_cast<int>(*prefixLength);
  row.nextHop = *nextHop;
  row.interfaceIndex = static_cast<std::uint32_t>(*interfaceIndex);
  row.metric = static_cast<std::uint32_t>(*metric);
  return row;
}

RouteRowRefusal CheckTunnelRoute(const RouteRow& row) {
  if (row.family != RouteFamily::kIpv4 && row.family != RouteFamily::kIpv6) return RouteRowRefusal::kMalformed;
  const int bytes = AddressBytes(row.family);
  const auto beyond = [bytes](const Bytes& address) {
    return std::any_of(address.begin() + bytes, address.end(), [](std::uint8_t b) { return b != 0; });
  };
  if (beyond(row.destination) || beyond(row.nextHop)) return RouteRowRefusal::kMalformed;
  if (row.prefixLength < 0 || row.prefixLength > bytes * 8) return RouteRowRefusal::kPrefixTooLong;
  if (HostBitsSet(row.destination, row.prefixLength, bytes)) return RouteRowRefusal::kHostBitsSet;
  if (row.prefixLength == 0) return RouteRowRefusal::kDefaultRoute;

  // Inside a range: at least as long as its prefix and equal over it. Wider
  // routes that merely contain a range (the capture halves) are allowed.
  const bool ipv4 = row.family == RouteFamily::kIpv4;
  const Range* begin = ipv4 ? std::begin(kReservedIpv4) : std::begin(kReservedIpv6);
  const Range* end = ipv4 ? std::end(kReservedIpv4) : std::end(kReservedIpv6);
  for (const Range* range = begin; range != end; ++range) {
    if (row.prefixLength >= range->prefixLength && SamePrefix(row.destination, range->network, range->prefixLength)) {
      return RouteRowRefusal::kReservedRange;
    }
  }
  if (row.interfaceIndex == 0) return RouteRowRefusal::kNoInterface;
  return RouteRowRefusal::kNone;
}

}  // namespace orvantis::platform

#pragma once
// An IPv4 network a start may route past the tunnel, as text crosses the
// channel: "a.b.c.d/p". Checked here as well as in the application, since a
// route to a wrong network is a system change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis::platform {

struct Ipv4Network {
  std::uint32_t address = 0;  // host byte order, host bits zero
  int prefix = 0;

  friend bool operator==(const Ipv4Network&, const Ipv4Network&) = default;
};

// The network the whole of `text` names, written canonically: the address as
// inet_ntop writes it (no leading zeros, no spaces), host bits zero, and a
// prefix of 8 to 32 without leading zeros. Anything else gives none.
std::optional<Ipv4Network> ParseIpv4Network(std::string_view text);

// "a.b.c.d/p", the form ParseIpv4Network reads.
std::string Ipv4NetworkText(const Ipv4Network& network);

// "a.b.c.d" of a host-order address.
std::string Ipv4AddressText(std::uint32_t address);

}  // namespace orvantis::platform

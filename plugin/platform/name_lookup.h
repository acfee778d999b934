#pragma once
// The system resolver's IPv4 addresses for a name (or an address text), in
// the order it gives them, host byte order. None when it has none or cannot
// be asked. The tunnels ask before they change anything, while the resolver
// still answers the direct way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvantis::platform {

std::optional<std::vector<std::uint32_t>> LookUpIpv4(const std::string& name);

namespace detail {
// The lookup itself, once the system's sockets are ready.
std::optional<std::vector<std::uint32_t>> GetAddrInfoIpv4(const std::string& name);
}  // namespace detail

}  // namespace orvantis::platform

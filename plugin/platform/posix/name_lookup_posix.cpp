/*
 * Hands IPv4 name lookups on to detail::GetAddrInfoIpv4 unchanged.
 */
#include "plugin/platform/name_lookup.h"

namespace orvantis::platform {

std::optional<std::vector<std::uint32_t>> LookUpIpv4(const std::string& name) { return detail::GetAddrInfoIpv4(name); }

}  // namespace orvantis::platform

#include "plugin/platform/name_lookup.h"

#include "plugin/platform/win/winsock.h"

namespace orvantis::platform {

std::optional<std::vector<std::uint32_t>> LookUpIpv4(const std::string& name) {
  if (!WinsockReady()) return std::nullopt;
  return detail::GetAddrInfoIpv4(name);
}

}  // namespace orvantis::platform

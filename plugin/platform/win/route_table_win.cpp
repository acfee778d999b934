#include <cstring>

#include "plugin/platform/win/system_route_table.h"

namespace orvantis::platform {
namespace {

MIB_IPFORWARD_ROW2 ForwardRow(const RouteRow& row) {
  MIB_IPFORWARD_ROW2 entry;
  InitializeIpForwardEntry(&entry);
  FillForwardRow(row, entry);
  return entry;
}

void FillAddress(RouteFamily family, const std::array<std::uint8_t, 16>& bytes, SOCKADDR_INET& address) {
  if (family == RouteFamily::kIpv4) {
    address.Ipv4.sin_family = AF_INET;
    std::memcpy(&address.Ipv4.sin_addr, bytes.data(), 4);
  } else {
    address.Ipv6.sin6_family = AF_INET6;
    std::memcpy(&address.Ipv6.sin6_addr, bytes.data(), 16);
  }
}

}  // namespace

RouteError RouteErrorOf(RouteCall call, DWORD code) {
  switch (code) {
    case NO_ERROR:
      return RouteError::kNone;
    case ERROR_OBJECT_ALREADY_EXISTS:
      return RouteError::kExists;
    case ERROR_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      // On creation it is the interface that is missing, which the caller
      // cannot tell from a removed row.
      return call == RouteCall::kDelete ? RouteError::kNotFound : RouteError::kFailed;
    case ERROR_ACCESS_DENIED:
      return RouteError::kAccessDenied;
    case ERROR_INVALID_PARAMETER:
      return RouteError::kInvalid;
    default:
      return RouteError::kFailed;
  }
}

void FillForwardRow(const RouteRow& row, MIB_IPFORWARD_ROW2& entry) {
  entry.InterfaceIndex = row.interfaceIndex;
  FillAddress(row.family, row.destination, entry.DestinationPrefix.Prefix);
  entry.DestinationPrefix.PrefixLength = static_cast<UINT8>(row.prefixLength);
  // All zeros with the family set is on-link; without the family the system
  // takes the next hop as missing.
  FillAddress(row.family, row.nextHop, entry.NextHop);
  entry.Metric = row.metric;
  entry.Protocol = RouteProtocolNetMgmt;
}

// Checked before any Win32 call, so a refused row never reaches the system
// in any form.
RouteResult SystemRouteTable::Add(const RouteRow& row) {
  if (CheckTunnelRoute(row) != RouteRowRefusal::kNone) return {RouteError::kInvalid, 0};
  const MIB_IPFORWARD_ROW2 entry = ForwardRow(row);
  const DWORD code = CreateIpForwardEntry2(&entry);
  return {RouteErrorOf(RouteCall::kCreate, code), code};
}

RouteResult SystemRouteTable::Remove(const RouteRow& row) {
  if (CheckTunnelRoute(row) != RouteRowRefusal::kNone) return {RouteError::kInvalid, 0};
  const MIB_IPFORWARD_ROW2 entry = ForwardRow(row);
  const DWORD code = DeleteIpForwardEntry2(&entry);
  return {RouteErrorOf(RouteCall::kDelete, code), code};
}

bool SystemRouteTable::Exists(const RouteRow& row) {
  // Any well-formed row may be looked for, the default route among them.
  if (row.interfaceIndex == 0) return false;
  switch (CheckTunnelRoute(row)) {
    case RouteRowRefusal::kMalformed:
    case RouteRowRefusal::kPrefixTooLong:
    case RouteRowRefusal::kHostBitsSet:
      return false;
    default:
      break;
  }
  MIB_IPFORWARD_ROW2 entry = ForwardRow(row);
  return GetIpForwardEntry2(&entry) == NO_ERROR;
}

}  // namespace orvantis::platform

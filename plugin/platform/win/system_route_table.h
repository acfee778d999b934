#pragma once
// The system's IPv4 and IPv6 route rows through the IP Helper API: rows that
// InitializeIpForwardEntry prepared, addressed by interface index, created,
// deleted and looked up as exact rows. Adding and removing need
// administrator rights.

#include <winsock2.h>
#include <ws2tcpip.h>
// After Winsock's headers, whose types it uses.
#include <iphlpapi.h>

#include "plugin/platform/route_table.h"

namespace orvantis::platform {

class SystemRouteTable final : public RouteTable {
 public:
  RouteResult Add(const RouteRow& row) override;
  RouteResult Remove(const RouteRow& row) override;
  bool Exists(const RouteRow& row) override;
};

// The pieces under SystemRouteTable, exposed for its tests.
enum class RouteCall { kCreate, kDelete };
// A Win32 answer of CreateIpForwardEntry2 or DeleteIpForwardEntry2 in the
// closed set; ERROR_NOT_FOUND means a missing interface on creation, a
// missing row on deletion.
RouteError RouteErrorOf(RouteCall call, DWORD code);
// Writes the key and the metric of `row` into `entry` as prepared by
// InitializeIpForwardEntry; an on-link next hop still carries its family.
void FillForwardRow(const RouteRow& row, MIB_IPFORWARD_ROW2& entry);

}  // namespace orvantis::platform

// The IP Helper route table under Wine, for what Wine really does. Wine 8's
// iphlpapi has InitializeIpForwardEntry, CreateIpForwardEntry2,
// DeleteIpForwardEntry2 and GetIpForwardEntry2 only as stubs that end the
// calling process, so no row is added, removed or looked up here, and a call
// that reached one of them would end this program. What runs: rows the
// tunnel may not add are refused before any of them, with the IPv4 table
// (GetIpForwardTable2, which Wine does list) unchanged; a row as the system
// would receive it; and the system's answers in the closed set.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/platform/route_rows.h"
#include "plugin/platform/win/system_route_table.h"

namespace orvantis::platform {
namespace {

std::string AddressText(const SOCKADDR_INET& address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* bytes = address.si_family == AF_INET ? static_cast<const void*>(&address.Ipv4.sin_addr)
                                                   : static_cast<const void*>(&address.Ipv6.sin6_addr);
  if (inet_ntop(address.si_family, bytes, text, sizeof(text)) == nullptr) return "?";
  return text;
}

// The IPv4 rows as the system lists them: destination, next hop, interface, metric.
std::vector<std::string> Ipv4Table() {
  PMIB_IPFORWARD_TABLE2 table = nullptr;
  EXPECT_EQ(GetIpForwardTable2(AF_INET, &table), static_cast<DWORD>(NO_ERROR));
  std::vector<std::string> rows;
  if (table == nullptr) return rows;
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    const MIB_IPFORWARD_ROW2& row = table->Table[i];
    rows.push_back(AddressText(row.DestinationPrefix.Prefix) + "/" +
                   std::to_string(row.DestinationPrefix.PrefixLength) + " via " + AddressText(row.NextHop) + " if " +
                   std::to_string(row.InterfaceIndex) + " metric " + std::to_string(row.Metric));
  }
  FreeMibTable(table);
  return rows;
}

RouteRow Row(const char* text) {
  const std::optional<RouteRow> row = ParseRouteRow(text);
  EXPECT_TRUE(row) << text;
  return row.value_or(RouteRow{});
}

TEST(SystemRouteTable, RowsTheTunnelMayNotAddNeverReachTheSystem) {
  const std::vector<std::string> before = Ipv4Table();
  RouteRow unknownFamily = Row("4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5");
  unknownFamily.family = static_cast<RouteFamily>(5);
  RouteRow longPrefix = Row("4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5");
  longPrefix.prefixLength = 33;
  const struct {
    const char* name;
    RouteRow row;
    bool malformed;  // not even looked for
  } cases[] = {
      {"IPv4 default", Row("4 0.0.0.0/0 via 192.0.2.1 if 12 metric 5"), false},
      {"IPv6 default", Row("6 ::/0 via fe80::1 if 12 metric 5"), false},
      {"loopback", Row("4 127.0.0.0/8 via 0.0.0.0 if 1 metric 0"), false},
      {"multicast", Row("4 224.0.0.0/4 via 0.0.0.0 if 12 metric 5"), false},
      {"IPv6 link-local", Row("6 fe80::/64 via :: if 12 metric 5"), false},
      {"host bits", Row("4 10.0.0.1/8 via 192.0.2.1 if 12 metric 5"), true},
      {"prefix too long", longPrefix, true},
      {"unknown family", unknownFamily, true},
      {"no interface", Row("4 10.0.0.0/8 via 192.0.2.1 if 0 metric 5"), true},
  };
  SystemRouteTable table;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RouteResult added = table.Add(c.row);
    EXPECT_EQ(added.error, RouteError::kInvalid);
    EXPECT_EQ(added.systemError, 0u) << "no system call answered";
    const RouteResult removed = table.Remove(c.row);
    EXPECT_EQ(removed.error, RouteError::kInvalid);
    EXPECT_EQ(removed.systemError, 0u);
    if (c.malformed) {
      EXPECT_FALSE(table.Exists(c.row));
    }
  }
  EXPECT_EQ(Ipv4Table(), before);
}

TEST(SystemRouteTable, TheSystemReceivesExactlyTheRow) {
  const struct {
    const char* row;
    ADDRESS_FAMILY family;
    const char* destination;
    const char* nextHop;
  } cases[] = {
      {"4 10.0.0.0/8 via 192.0.2.1 if 12 metric 5", AF_INET, "10.0.0.0", "192.0.2.1"},
      {"4 128.0.0.0/1 via 0.0.0.0 if 3 metric 0", AF_INET, "128.0.0.0", "0.0.0.0"},
      {"6 8000::/1 via fe80::1 if 7 metric 25", AF_INET6, "8000::", "fe80::1"},
      {"6 2001:db8::5/128 via :: if 4294967295 metric 4294967295", AF_INET6, "2001:db8::5", "::"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const RouteRow row = Row(c.row);
    // As InitializeIpForwardEntry leaves it: zeros, and illegal values in
    // the fields the row must set.
    MIB_IPFORWARD_ROW2 entry;
    std::memset(&entry, 0, sizeof(entry));
    entry.Metric = 0xFFFFFFFF;
    entry.Protocol = static_cast<NL_ROUTE_PROTOCOL>(0xFF);

    FillForwardRow(row, entry);
    EXPECT_EQ(entry.InterfaceLuid.Value, 0u) << "addressed by index alone";
    EXPECT_EQ(entry.InterfaceIndex, row.interfaceIndex);
    EXPECT_EQ(entry.DestinationPrefix.Prefix.si_family, c.family);
    EXPECT_EQ(AddressText(entry.DestinationPrefix.Prefix), c.destination);
    EXPECT_EQ(entry.DestinationPrefix.PrefixLength, row.prefixLength);
    EXPECT_EQ(entry.NextHop.si_family, c.family) << "an on-link next hop is all zeros of its family";
    EXPECT_EQ(AddressText(entry.NextHop), c.nextHop);
    EXPECT_EQ(entry.Metric, row.metric);
    EXPECT_EQ(entry.Protocol, RouteProtocolNetMgmt);
  }
}

TEST(SystemRouteTable, SystemAnswersFallIntoTheClosedSet) {
  const struct {
    RouteCall call;
    DWORD code;
    RouteError error;
  } cases[] = {
      {RouteCall::kCreate, NO_ERROR, RouteError::kNone},
      {RouteCall::kCreate, ERROR_OBJECT_ALREADY_EXISTS, RouteError::kExists},
      {RouteCall::kCreate, ERROR_ACCESS_DENIED, RouteError::kAccessDenied},
      {RouteCall::kCreate, ERROR_INVALID_PARAMETER, RouteError::kInvalid},
      {RouteCall::kCreate, ERROR_NOT_FOUND, RouteError::kFailed},  // the interface is missing, not the row
      {RouteCall::kCreate, ERROR_NOT_SUPPORTED, RouteError::kFailed},
      {RouteCall::kDelete, NO_ERROR, RouteError::kNone},
      {RouteCall::kDelete, ERROR_NOT_FOUND, RouteError::kNotFound},
      {RouteCall::kDelete, ERROR_FILE_NOT_FOUND, RouteError::kNotFound},
      {RouteCall::kDelete, ERROR_ACCESS_DENIED, RouteError::kAccessDenied},
      {RouteCall::kDelete, ERROR_INVALID_PARAMETER, RouteError::kInvalid},
      {RouteCall::kDelete, ERROR_NOT_SUPPORTED, RouteError::kFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RouteErrorOf(c.call, c.code), c.error)
        << (c.call == RouteCall::kCreate ? "create " : "delete ") << c.code;
  }
}

}  // namespace
}  // namespace orvantis::platform

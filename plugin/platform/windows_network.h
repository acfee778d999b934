#pragma once
// What the Windows full tunnel asks of and changes in the system's network
// besides route rows (route_table.h): the way to an address, the tunnel's
// adapter, its address, metric and name servers, and a Wintun adapter a
// crashed core left. Every change and query goes through this interface, so
// the tunnel's steps can be driven against a recording fake where the
// system cannot take them (no adapter, no Wintun under Wine).
//
// Addresses are IPv4 in host byte order, as Ipv4Network keeps them.
// Windows: win/system_windows_network.h.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::platform {

enum class NetworkError {
  kNone,
  kNotFound,      // no such adapter, interface or file
  kAccessDenied,  // needs administrator rights
  kInvalid,       // refused before the system was asked (a name or address that must not be passed)
  kTimedOut,      // a command ran past its deadline and was ended
  kFailed,        // anything else, a command's non-zero exit among it
};

struct NetworkResult {
  NetworkError error = NetworkError::kNone;
  std::uint32_t systemError = 0;  // the system's own number or a command's exit code, for the diagnostics

  bool ok() const { return error == NetworkError::kNone; }
};

// The way the system would send a packet to some address.
struct BestRoute {
  std::uint32_t interfaceIndex = 0;
  std::uint32_t nextHop = 0;  // 0: on-link (PPP and LTE links carry their default route like that)
};

struct Adapter {
  std::uint64_t luid = 0;
  std::uint32_t index = 0;
};

class WindowsNetwork {
 public:
  virtual ~WindowsNetwork() = default;
  // Only a lookup in the route table: nothing is sent.
  virtual std::optional<BestRoute> BestRouteTo(std::uint32_t destination) = 0;
  // The adapter whose friendly name is exactly `name`.
  virtual std::optional<Adapter> FindAdapter(std::string_view name) = 0;
  // An address already on the adapter counts as added.
  virtual NetworkResult AddAddress(const Adapter& adapter, std::uint32_t address, int prefixLength) = 0;
  // The IPv4 interface metric, with the automatic metric turned off.
  virtual NetworkResult SetInterfaceMetric(const Adapter& adapter, std::uint32_t metric) = 0;
  // The IPv4 name servers the interface uses, in order; none when it has
  // none or the system will not tell.
  virtual std::vector<std::uint32_t> DnsServers(std::uint32_t interfaceIndex) = 0;
  // Makes `servers` (one or two, as texts) the static name servers of the
  // adapter named `adapterName`, the first as primary; within `deadline`.
  virtual NetworkResult SetDnsServers(std::string_view adapterName, const std::vector<std::string>& servers,
                                      std::chrono::milliseconds deadline) = 0;
  // Lets go of the Wintun adapter `name` a crashed run left, through the
  // wintun.dll at exactly `library`; kNotFound when there is no such
  // library or adapter.
  virtual NetworkResult ReleaseWintunAdapter(const std::filesystem::path& library, std::string_view name) = 0;
};

// The adapter tun2socks creates; the only one whose name servers are ever set.
inline constexpr char kTun2SocksAdapterName[] = "tessel_vless_tun";

// The netsh argument lists (after the program) that make `servers` the
// static name servers of `adapterName`: "interface ip set dns name=... static
// D1 primary validate=no", then "interface ip add dns name=... D2 index=2
// validate=no". None unless the adapter is exactly kTun2SocksAdapterName and
// there are one or two servers, each an IPv4 address inet_pton reads and
// written as inet_ntop writes it, so nothing else can reach netsh's parser.
std::optional<std::vector<std::vector<std::string>>> NetshDnsCommands(std::string_view adapterName,
                                                                      const std::vector<std::string>& servers);

}  // namespace orvantis::platform

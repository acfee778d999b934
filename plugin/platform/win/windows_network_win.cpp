/*
 * Answers IPv4 route, adapter and name server queries and changes an adapter's address, metric and
 * name servers. Numeric addresses are in host byte order on the caller's side and are swapped at
 * the system calls. FindAdapter yields the LUID and index that AddAddress and SetInterfaceMetric
 * need, while SetDnsServers and ReleaseWintunAdapter go by name. A failed query gives an empty
 * result; a failed change gives a NetworkResult with an error kind and a code, which is 0 where
 * the system supplied none.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
// After Winsock's headers, whose types it uses.
#include <iphlpapi.h>
#include <netioapi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "plugin/platform/run_with_deadline.h"
#include "plugin/platform/win/system_windows_network.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {
namespace {

// Success is a default NetworkResult, which is what an empty `{}` means in the methods below.
// Failures keep the raw code beside the coarser kind.
NetworkResult ResultOf(DWORD code) {
  switch (code) {
    case NO_ERROR:
      return {};
    case ERROR_ACCESS_DENIED:
      return {NetworkError::kAccessDenied, code};
    case ERROR_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return {NetworkError::kNotFound, code};
    case ERROR_INVALID_PARAMETER:
      return {NetworkError::kInvalid, code};
    default:
      return {NetworkError::kFailed, code};
  }
}

std::uint32_t HostOrder(const in_addr& address) { return ntohl(address.s_addr); }

// The adapters' list, grown until it fits; null when the system will not give it.
std::unique_ptr<unsigned char[]> AdapterList(ULONG flags) {
  // Usually enough for the first call. On overflow the system writes the needed size back into
  // `size`, and the next round allocates that much; adapters can appear in between, hence more
  // than one retry.
  ULONG size = 16 * 1024;
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto buffer = std::make_unique<unsigned char[]>(size);
    const ULONG code =
        GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    // The entries and the strings they point to lie inside this buffer, so callers must hold it
    // while they walk the list.
    if (code == NO_ERROR) return buffer;
    if (code != ERROR_BUFFER_OVERFLOW) return nullptr;
  }
  return nullptr;
}

// Leaves out the address lists that no caller here reads. Name servers stay in, because DnsServers
// needs them; FindAdapter adds the flag that drops them.
constexpr ULONG kLeanList = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_UNICAST;

// The Wintun API's own handle type and the two calls that open and let go
// of an adapter.
using WintunAdapter = void*;
using OpenAdapterCall = WintunAdapter(WINAPI*)(LPCWSTR);
using CloseAdapterCall = void(WINAPI*)(WintunAdapter);

// Through the one function type that converts to any other without a warning.
template <typename Call>
Call Export(HMODULE library, const char* name) {
  // A missing export stays null through both casts, so the caller has to check before calling.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

std::optional<std::filesystem::path> SystemNetshPath() {
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // When the buffer is too small, the call returns the size it needs instead of a length, so
  // anything from MAX_PATH up means that `system` holds no usable path.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::filesystem::path(std::wstring(system, length)) / L"netsh.exe";
}

SystemWindowsNetwork::SystemWindowsNetwork(std::filesystem::path netsh) : netsh_(std::move(netsh)) {}

std::optional<BestRoute> SystemWindowsNetwork::BestRouteTo(std::uint32_t destination) {
  SOCKADDR_INET target{};
  target.Ipv4.sin_family = AF_INET;
  target.Ipv4.sin_addr.s_addr = htonl(destination);
  MIB_IPFORWARD_ROW2 row{};
  SOCKADDR_INET source{};
  const DWORD code = GetBestRoute2(nullptr, 0, nullptr, &target, 0, &row, &source);
  if (code == NO_ERROR) return BestRoute{row.InterfaceIndex, HostOrder(row.NextHop.Ipv4.sin_addr)};
  if (code != ERROR_NOT_SUPPORTED) return std::nullopt;
  // The older call, where the newer one is missing (Wine): a direct route
  // names the interface's own address as its next hop, which is on-link.
  MIB_IPFORWARDROW old{};
  if (GetBestRoute(htonl(destination), 0, &old) != NO_ERROR) return std::nullopt;
  const bool direct = old.dwForwardType == MIB_IPROUTE_TYPE_DIRECT;
  return BestRoute{old.dwForwardIfIndex, direct ? 0 : ntohl(old.dwForwardNextHop)};
}

std::optional<Adapter> SystemWindowsNetwork::FindAdapter(std::string_view name) {
  const std::unique_ptr<unsigned char[]> list = AdapterList(kLeanList | GAA_FLAG_SKIP_DNS_SERVER);
  const std::wstring wanted = ToWide(name);
  // ToWide gives an empty text for invalid UTF-8 too, so such a name finds nothing. The comparison
  // below is exact, including case.
  if (!list || wanted.empty()) return std::nullopt;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(list.get()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->FriendlyName != nullptr && wanted == adapter->FriendlyName) {
      return Adapter{adapter->Luid.Value, adapter->IfIndex};
    }
  }
  return std::nullopt;
}

NetworkResult SystemWindowsNetwork::AddAddress(const Adapter& adapter, std::uint32_t address, int prefixLength) {
  MIB_UNICASTIPADDRESS_ROW row;
  // Must come before the assignments: it fills the remaining fields, such as the lifetimes, with
  // defaults, and the row is otherwise uninitialised.
  InitializeUnicastIpAddressEntry(&row);
  row.InterfaceLuid.Value = adapter.luid;
  row.InterfaceIndex = adapter.index;
  row.Address.Ipv4.sin_family = AF_INET;
  row.Address.Ipv4.sin_addr.s_addr = htonl(address);
  row.OnLinkPrefixLength = static_cast<UINT8>(prefixLength);
  // Asks for the address to be usable at once rather than tentative while duplicate detection
  // runs.
  row.DadState = IpDadStatePreferred;
  const DWORD code = CreateUnicastIpAddressEntry(&row);
  // An address that is already there counts as success, so the call can be repeated; the existing
  // row is left as it is.
  return code == ERROR_OBJECT_ALREADY_EXISTS ? NetworkResult{} : ResultOf(code);
}

NetworkResult SystemWindowsNetwork::SetInterfaceMetric(const Adapter& adapter, std::uint32_t metric) {
  MIB_IPINTERFACE_ROW row;
  InitializeIpInterfaceEntry(&row);
  row.Family = AF_INET;
  row.InterfaceLuid.Value = adapter.luid;
  // Set writes the whole row, so the current settings are read first and only the metric is
  // changed. An adapter without IPv4 fails here.
  if (const DWORD code = GetIpInterfaceEntry(&row); code != NO_ERROR) return ResultOf(code);
  // With the automatic metric left on, the system would go on choosing its own value instead of
  // this one.
  row.UseAutomaticMetric = FALSE;
  row.Metric = metric;
  // IPv4 has no site prefix; Get may still report one, which Set is not to read.
  row.SitePrefixLength = 0;
  return ResultOf(SetIpInterfaceEntry(&row));
}

std::vector<std::uint32_t> SystemWindowsNetwork::DnsServers(std::uint32_t interfaceIndex) {
  std::vector<std::uint32_t> servers;
  const std::unique_ptr<unsigned char[]> list = AdapterList(kLeanList);
  if (!list) return servers;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(list.get()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->IfIndex != interfaceIndex) continue;
    for (auto* server = adapter->FirstDnsServerAddress; server != nullptr; server = server->Next) {
      const SOCKADDR* address = server->Address.lpSockaddr;
      // IPv6 servers are skipped, as the result holds 32-bit addresses. An empty result can mean
      // no IPv4 servers, an unknown index or a failed query.
      if (address == nullptr || address->sa_family != AF_INET) continue;
      servers.push_back(HostOrder(reinterpret_cast<const sockaddr_in*>(address)->sin_addr));
    }
  }
  return servers;
}

NetworkResult SystemWindowsNetwork::SetDnsServers(std::string_view adapterName, const std::vector<std::string>& servers,
                                                  std::chrono::milliseconds deadline) {
  const std::optional<std::vector<std::vector<std::string>>> commands = NetshDnsCommands(adapterName, servers);
  // Only a full path is accepted, so neither the current folder nor the search path can decide
  // which netsh runs.
  if (!commands || netsh_.empty() || !netsh_.is_absolute()) return {NetworkError::kInvalid, 0};
  // One deadline covers all commands together: of 5000 ms, a first command that takes 3000 leaves
  // 2000 for the next. The steady clock is unaffected by changes to the system time.
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (const std::vector<std::string>& arguments : *commands) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than a millisecond left also counts as timed out.
    if (left <= std::chrono::milliseconds::zero()) return {NetworkError::kTimedOut, 0};
    ProcessOptions options;
    options.program = netsh_;
    options.arguments = arguments;
    const CommandResult result = RunWithDeadline(options, left);
    if (result.timedOut) return {NetworkError::kTimedOut, 0};
    if (!result.started) return {NetworkError::kNotFound, 0};
    // The first failure ends the sequence; what earlier commands changed stays in place.
    if (result.exitCode != 0) return {NetworkError::kFailed, static_cast<std::uint32_t>(result.exitCode)};
  }
  return {};
}

NetworkResult SystemWindowsNetwork::ReleaseWintunAdapter(const std::filesystem::path& library, std::string_view name) {
  if (!library.is_absolute()) return {NetworkError::kInvalid, 0};
  // By its full path only, its own dependencies from its folder: a bare
  // name would let the search order pick some other wintun.dll.
  HMODULE wintun = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (wintun == nullptr) return {NetworkError::kNotFound, static_cast<std::uint32_t>(GetLastError())};
  const auto open = Export<OpenAdapterCall>(wintun, "WintunOpenAdapter");
  const auto close = Export<CloseAdapterCall>(wintun, "WintunCloseAdapter");
  // This result stands if the library lacks either export.
  NetworkResult result{NetworkError::kFailed, 0};
  if (open != nullptr && close != nullptr) {
    const std::wstring wide = ToWide(name);
    // Opens an existing adapter by name and creates none; the handle is given back at once.
    if (WintunAdapter adapter = open(wide.c_str()); adapter != nullptr) {
      close(adapter);
      result = {};
    } else {
      // The error code is read before FreeLibrary, which could overwrite it.
      result = {NetworkError::kNotFound, static_cast<std::uint32_t>(GetLastError())};
    }
  }
  // `open` and `close` point into the library, so it is unloaded only after their last use.
  FreeLibrary(wintun);
  return result;
}

}  // namespace orvantis::platform

#pragma once
// The system's side of WindowsNetwork: the IP Helper API for the queries,
// the tunnel adapter's address and metric, netsh for its name servers, and
// wintun.dll for a leftover adapter. Changes need administrator rights.

#include <filesystem>
#include <optional>

#include "plugin/platform/windows_network.h"

namespace orvantis::platform {

class SystemWindowsNetwork final : public WindowsNetwork {
 public:
  // `netsh` is the program SetDnsServers runs; empty: it always fails.
  explicit SystemWindowsNetwork(std::filesystem::path netsh);

  std::optional<BestRoute> BestRouteTo(std::uint32_t destination) override;
  std::optional<Adapter> FindAdapter(std::string_view name) override;
  NetworkResult AddAddress(const Adapter& adapter, std::uint32_t address, int prefixLength) override;
  NetworkResult SetInterfaceMetric(const Adapter& adapter, std::uint32_t metric) override;
  std::vector<std::uint32_t> DnsServers(std::uint32_t interfaceIndex) override;
  NetworkResult SetDnsServers(std::string_view adapterName, const std::vector<std::string>& servers,
                              std::chrono::milliseconds deadline) override;
  NetworkResult ReleaseWintunAdapter(const std::filesystem::path& library, std::string_view name) override;

 private:
  const std::filesystem::path netsh_;
};

// netsh.exe in the system folder (GetSystemDirectoryW), never one found
// through the search path; none when the system will not say where that is.
std::optional<std::filesystem::path> SystemNetshPath();

}  // namespace orvantis::platform

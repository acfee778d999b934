/*
 * Builds netsh argument lists for one adapter's IPv4 name servers, without running anything.
 * NetshDnsCommands checks the adapter name, the server count and each server's text before it
 * composes an argument, so a refusal never yields a partial list.
 */
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include "plugin/platform/windows_network.h"

namespace orvantis::platform {
namespace {

bool CanonicalIpv4(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  char written[INET_ADDRSTRLEN] = {};
  // Comparing the whole string also refuses text with an embedded NUL: inet_pton stops at the NUL
  // and may accept the start, but the printed address is then shorter.
  return inet_ntop(AF_INET, &address, written, sizeof written) != nullptr && text == written;
}

}  // namespace

std::optional<std::vector<std::vector<std::string>>> NetshDnsCommands(std::string_view adapterName,
                                                                      const std::vector<std::string>& servers) {
  if (adapterName != kTun2SocksAdapterName || servers.empty() || servers.size() > 2) return std::nullopt;
  for (const std::string& server : servers) {
    if (!CanonicalIpv4(server)) return std::nullopt;
  }
  const std::string name = std::string("name=") + kTun2SocksAdapterName;
  std::vector<std::vector<std::string>> commands{
      {"interface", "ip", "set", "dns", name, "static", servers[0], "primary", "validate=no"}};
  if (servers.size() == 2) {
    commands.push_back({"interface", "ip", "add", "dns", name, servers[1], "index=2", "validate=no"});
  }
  return commands;
}

}  // namespace orvantis::platform

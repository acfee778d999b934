#include "plugin/platform/node_addresses.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace orvantis::platform {
namespace {

// inet_pton's leniency differs between systems: only the form inet_ntop
// writes back counts.
bool Canonical(int family, const std::string& text) {
  in6_addr parsed{};  // wide enough for either family
  if (inet_pton(family, text.c_str(), &parsed) != 1) return false;
  char written[INET6_ADDRSTRLEN] = {};
  return inet_ntop(family, &parsed, written, sizeof written) != nullptr && text == written;
}

}  // namespace

std::optional<std::vector<std::string>> ParseNodeAddresses(std::string_view nodes) {
  std::vector<std::string> addresses;
  if (nodes.empty()) return addresses;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = nodes.find(',', start);
    std::string node(nodes.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!Canonical(AF_INET, node) && !Canonical(AF_INET6, node)) return std::nullopt;
    addresses.push_back(std::move(node));
    if (comma == std::string_view::npos) return addresses;
    start = comma + 1;
  }
}

}  // namespace orvantis::platform

#include "plugin/platform/ipv4_network.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <string>

namespace orvantis::platform {
namespace {

constexpr int kWidestPrefix = 8;
constexpr int kNarrowestPrefix = 32;

std::optional<int> ParsePrefix(std::string_view text) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < kWidestPrefix || value > kNarrowestPrefix) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Ipv4Network> ParseIpv4Network(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<int> prefix = ParsePrefix(text.substr(slash + 1));
  if (!prefix) return std::nullopt;

  const std::string address(text.substr(0, slash));
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return std::nullopt;
  // inet_pton's leniency differs between systems (leading zeros): only the
  // form it writes back itself is accepted.
  char written[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &parsed, written, sizeof(written)) == nullptr || address != written) return std::nullopt;

  const std::uint32_t value = ntohl(parsed.s_addr);
  const std::uint32_t hostBits = *prefix == 32 ? 0u : (0xFFFFFFFFu >> *prefix);
  if ((value & hostBits) != 0) return std::nullopt;
  return Ipv4Network{.address = value, .prefix = *prefix};
}

std::string Ipv4NetworkText(const Ipv4Network& network) {
  return Ipv4AddressText(network.address) + '/' + std::to_string(network.prefix);
}

std::string Ipv4AddressText(std::uint32_t a) {
  return std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 0xFF) + '.' + std::to_string((a >> 8) & 0xFF) +
         '.' + std::to_string(a & 0xFF);
}

}  // namespace orvantis::platform

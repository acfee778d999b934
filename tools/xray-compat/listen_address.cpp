/*
 * Splits a listen string at its last colon and checks both halves, so the colons inside an IPv6
 * host stay in the host.
 */
#include "tools/xray-compat/listen_address.h"

#include <charconv>
#include <string_view>

#include "tools/xray-compat/config_translation.h"

namespace orvantis::xray_compat {

ListenAddress ParseListen(const std::string& listen, const std::string& member) {
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw UntranslatableConfig(member + " \"" + listen + "\" is not HOST:PORT");
  }
  ListenAddress address;
  address.host = listen.substr(0, colon);
  // With "[::1]:10085" the last colon is at index 5, "[::1]" loses its brackets and host becomes
  // "::1".
  if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']') {
    address.host = address.host.substr(1, address.host.size() - 2);
  }
  const std::string_view port = std::string_view(listen).substr(colon + 1);
  // from_chars may stop early, as on "80x", so the end is compared as well.
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
  if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
      address.port < 1 || address.port > 65535) {
    throw UntranslatableConfig(member + " \"" + listen + "\" has no valid port");
  }
  return address;
}

}  // namespace orvantis::xray_compat

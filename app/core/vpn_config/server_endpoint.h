#pragma once
// The server's address and port as the "proxy" outbound of a configuration
// names them: in the first entry of "vnext" or "servers", or in "settings".

#include <optional>
#include <string>
#include <string_view>

namespace orvantis::vpn {

// None when the text is not JSON or names no address.
std::optional<std::string> serverAddressOf(std::string_view configText);
// None when the text is not JSON or names no numeric port.
std::optional<int> serverPortOf(std::string_view configText);

}  // namespace orvantis::vpn

#pragma once
// The servers a kill switch lets the core reach, as the channel carries
// them: addresses separated by commas. Checked here because they end up in
// a firewall command.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::platform {

// The addresses of `nodes` in order; an empty text is an empty list. Each
// must be an IPv4 or IPv6 address written exactly as inet_ntop writes it
// (no leading zeros, lower-case hex, no spaces or zone), so nothing else
// reaches a firewall's parser. Anything else gives none.
std::optional<std::vector<std::string>> ParseNodeAddresses(std::string_view nodes);

}  // namespace orvantis::platform

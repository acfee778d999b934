#pragma once
// Reads what the stand-in core needs from a core configuration: the inbounds'
// ports and protocols and the statistics interface's port. A small scanner
// over the JSON text, enough for the configurations the plugin writes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::standin {

struct Inbound {
  std::string protocol;  // "socks", "http", ...
  int port = 0;
};

struct CoreConfig {
  std::vector<Inbound> inbounds;
  int apiPort = 0;  // from the api section's "listen": "127.0.0.1:P"; 0 when none
};

// None when the text has no "inbounds" array.
std::optional<CoreConfig> ScanCoreConfig(std::string_view text);

}  // namespace orvantis::standin

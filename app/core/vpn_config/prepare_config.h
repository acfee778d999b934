#pragma once
// The configuration the core starts with, made from a server's configuration:
// local ports moved by `shift`, the application's own HTTP inbound, statistics,
// control interface and log; in tunnel mode DNS and routing for the tunnel, and
// with `nativeTun` enabled the built-in virtual adapter.

#include <string>
#include <string_view>
#include <vector>

#include "app/core/vpn_config/native_tun.h"

namespace orvantis::vpn {

// Text that is not a JSON object comes back unchanged. Keys that existed keep
// their position, keys added are appended; indented by two spaces.
// `directNetworks` go past the tunnel in either mode.
std::string prepareCoreConfig(std::string_view text, int shift, bool tunnel = false,
                              const NativeTunOptions& nativeTun = NativeTunOptions{},
                              const std::vector<std::string>& directNetworks = {});

}  // namespace orvantis::vpn

#pragma once
// Where Debian installs the real core and its control tool.

namespace orvantis::xray_compat {

inline constexpr const char* kV2rayPath = "/usr/bin/v2ray";
inline constexpr const char* kV2ctlPath = "/usr/bin/v2ctl";

}  // namespace orvantis::xray_compat

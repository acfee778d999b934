#pragma once
// xray's version banner, derived from the real core's.
//
// "V2Ray 4.34.0 (user) 20230518-074445 (go1.19.8 linux/amd64)" becomes
// "Xray 1.8.34 (Xray, Penetrates Everything.) Custom (go1.19.8 linux/amd64)":
// the xray release line is fixed at 1.8, its patch number is v2ray's minor
// number (v2ray's patch is dropped), and the build in the last parentheses
// is kept. The second line is the tagline both cores print.

#include <optional>
#include <string>
#include <string_view>

namespace orvantis::xray_compat {

// Both lines, each ending in a newline; empty when the output of
// `v2ray -version` does not start with "V2Ray A.B.C ... (build)".
std::optional<std::string> XrayVersionText(std::string_view v2ray_version_output);

}  // namespace orvantis::xray_compat

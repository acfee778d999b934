#pragma once
// Whether an address is written as IPv4 (four dot-separated groups of one to
// three digits), which decides between an "ip" and a "domain" routing rule.

#include <string_view>

namespace orvantis::vpn {

bool isIpv4Shaped(std::string_view address);

}  // namespace orvantis::vpn

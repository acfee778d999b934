#pragma once
// Percent-encoding of link components.

#include <string>
#include <string_view>

namespace orvantis::links {

// "%XX" becomes its byte; a '%' not followed by two hex digits stays as it
// is, and '+' stays '+' (links do not use it for a space).
std::string PercentDecode(std::string_view text);

// Everything but A-Z a-z 0-9 - . _ ~ becomes "%XX".
std::string PercentEncode(std::string_view text);

}  // namespace orvantis::links

#pragma once
// The one form of a host name that ad blocking compares: trimmed, lower case,
// without the trailing dot of a fully qualified name.

#include <string>
#include <string_view>

namespace orvantis::adblock {

// Throws AdBlockFormatError "Invalid AdBlock hostname" unless the result is
// shorter than 254 characters, has two labels or more, each of letters,
// digits and inner hyphens (at most 63), and not every label digits only.
std::string normalizeAdBlockHost(std::string_view text);

// Whether the byte is what a hosts source separates fields with.
bool isAdBlockSpace(char c);

}  // namespace orvantis::adblock

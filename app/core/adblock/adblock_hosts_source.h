#pragma once
// Reads a block list in hosts format: "0.0.0.0 name ...", "#" comments.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::adblock {

inline constexpr std::size_t kAdBlockEntryLimit = 100000;

// The distinct names, normalised and sorted. Throws AdBlockFormatError: text
// longer than `limit` (or a limit below 1), a line whose first field is not
// 0.0.0.0, 127.0.0.1 or ::1 or that has no name, an invalid name, more than
// kAdBlockEntryLimit names, or none at all.
std::vector<std::string> parseAdBlockHosts(std::string_view text, std::int64_t limit);

}  // namespace orvantis::adblock

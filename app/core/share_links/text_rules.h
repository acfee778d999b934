#pragma once
// Small text helpers shared by the readers: trimming, case, the rule that
// every field is well-formed UTF-8 without control characters, ports.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::links {

std::string_view Trim(std::string_view text);
std::string Lowercase(std::string_view text);

// Well-formed UTF-8 without C0, DEL or C1 control characters, at most
// `max_bytes` long.
bool IsCleanText(std::string_view text, std::size_t max_bytes);

// `text` shortened to at most `max_bytes`, never splitting a UTF-8 sequence.
std::string CutAtCharBoundary(std::string_view text, std::size_t max_bytes);

// "a, b,,c" -> {"a", "b", "c"}.
std::vector<std::string> SplitList(std::string_view text, char separator);

// Decimal digits only (no sign, no spaces), within [minimum, maximum].
std::optional<int> ParseBoundedInt(std::string_view text, int minimum, int maximum);
// A port from 1 to 65535.
std::optional<int> ParsePort(std::string_view text);

}  // namespace orvantis::links

#pragma once

// The `utc` field of a record: ISO 8601 in UTC with milliseconds, and with
// microseconds when they are not zero ("2025-03-04T05:06:07.089Z").

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis {

using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

std::string formatUtc(UtcTime time);

// "YYYY-MM-DD", "T" (or a space), "hh:mm:ss", an optional fraction of any
// length (kept to microseconds) and a zone: "Z" or an offset "±hh", "±hhmm",
// "±hh:mm". A time without a zone is refused: it would depend on the machine.
std::optional<UtcTime> parseUtc(std::string_view text);

}  // namespace orvantis

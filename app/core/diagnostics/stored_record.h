#pragma once

// Checks on record texts that come back from outside the recorder (journal
// files, exports): whatever a line holds, only the fixed vocabulary survives.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis {

inline constexpr std::size_t kStoredLineLimit = 4096;

// The canonical text of a line that is a valid record, or none. Unknown keys
// are dropped; a field outside its vocabulary rejects the whole line.
std::optional<std::string> safeStored(std::string_view line) noexcept;

// Whether the record's `utc` lies within the last 7 days and no more than
// 300 seconds ahead of now (both ends included); unreadable text is not fresh.
bool isFresh(std::string_view record, std::chrono::system_clock::time_point now) noexcept;

}  // namespace orvantis

#pragma once
// The last check on text that leaves the program (preview, export): only
// valid fresh records and accepted native log lines survive.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvantis {

inline constexpr std::size_t kSnapshotCharacterLimit = 2 << 20;
inline constexpr std::size_t kSnapshotLineLimit = 400;

// Of the first kSnapshotLineLimit lines, the fresh records (canonical) and the
// accepted native lines (unchanged), joined with line feeds; empty for a text
// longer than kSnapshotCharacterLimit characters.
std::string sanitizeDiagnosticSnapshot(
    std::string_view text,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace orvantis

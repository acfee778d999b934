/*
 * Walks the text line by line and keeps a line only if it passes as a fresh record or as a native
 * log line. The size limit is checked first and rejects the whole text, while the line limit only
 * cuts off the rest.
 */
#include "app/core/diagnostics_store/snapshot_sanitizer.h"

#include <algorithm>
#include <optional>

#include "app/core/diagnostics/stored_record.h"
#include "app/core/diagnostics_store/native_log_line.h"

namespace orvantis {

namespace {

// Characters, not bytes: continuation bytes of UTF-8 do not count.
std::size_t characterCount(std::string_view text) {
  // "é" is the bytes C3 A9; A9 & C0 gives 80, so only C3 counts and the result is 1.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

std::optional<std::string> kept(std::string_view line, std::chrono::system_clock::time_point now) {
  if (std::optional<std::string> record = safeStored(line); record && isFresh(*record, now)) {
    return record;
  }
  if (isNativeLogLine(line, now)) return std::string(line);
  return std::nullopt;
}

}  // namespace

std::string sanitizeDiagnosticSnapshot(std::string_view text,
                                       std::chrono::system_clock::time_point now) {
  // Characters never outnumber bytes, so the full count runs only when the byte size is already
  // over the limit.
  if (text.size() > kSnapshotCharacterLimit && characterCount(text) > kSnapshotCharacterLimit)
    return {};
  std::string sanitized;
  std::size_t lines = 0;
  while (lines < kSnapshotLineLimit && !text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::optional<std::string> line = kept(text.substr(0, end), now);
    // A last line without a feed has end == size, so end + 1 is clamped: "ab" removes 2, not 3.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Dropped lines use up the limit too.
    ++lines;
    if (!line) continue;
    if (!sanitized.empty()) sanitized += '\n';
    sanitized += *line;
  }
  return sanitized;
}

}  // namespace orvantis

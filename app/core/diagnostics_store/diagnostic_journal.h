#pragma once
// The journal's files and their blocking work: three generations of record
// lines that rotate by size and go by the age of their oldest record. Not
// thread-safe: the store runs one call at a time.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/diagnostics/utc_time.h"

namespace orvantis {

// A record accepted for the journal: its canonical text and its time.
struct JournalLine {
  std::string text;
  UtcTime utc;
};

class DiagnosticJournal {
 public:
  static constexpr std::uintmax_t kSmallestLimit = 512;
  static constexpr std::uintmax_t kLargestLimit = 2 << 20;  // 2 MiB
  static constexpr std::chrono::days kRetention{7};
  static constexpr int kGenerations = 3;

  // The size limit per file is clamped to kSmallestLimit–kLargestLimit.
  DiagnosticJournal(std::filesystem::path folder, std::uintmax_t sizeLimit);

  std::uintmax_t sizeLimit() const { return sizeLimit_; }
  // "quil-<generation>.jsonl"; generation 0 is written, 2 is the oldest.
  std::filesystem::path file(int generation) const;

  // The record's canonical line when it is valid, fresh and fits a file.
  std::optional<JournalLine> accept(std::string_view record,
                                    std::chrono::system_clock::time_point now) const;

  // Rewrites a file over the size limit or whose oldest record is
  // kRetention old so it keeps just its fresh records (the newest that fit
  // the limit); a file left with none is deleted. Throws when the file work
  // fails.
  void prune(std::chrono::system_clock::time_point now);

  // The valid, fresh records, oldest file first; throws when a file exists
  // but cannot be read.
  std::vector<std::string> read(std::chrono::system_clock::time_point now) const;

  // Creates the folder, rotates when the line does not fit the file being
  // written, then appends the line and flushes it, on a line of its own even
  // after a torn last line; throws on failure.
  void append(const JournalLine& line);

  // The oldest record time known over all files, if any.
  std::optional<UtcTime> earliest() const;

 private:
  void rotate();
  void keepFresh(int generation, std::chrono::system_clock::time_point now);

  std::filesystem::path folder_;
  std::uintmax_t sizeLimit_;
  // Generation → time of the oldest record known in that file.
  std::map<int, UtcTime> oldest_;
};

}  // namespace orvantis

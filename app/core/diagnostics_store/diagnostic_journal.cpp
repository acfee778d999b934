/*
 * Keeps diagnostic records as lines in a small set of numbered files, bounded by size and by age.
 * A record passes accept first, which yields the JournalLine that append writes to generation 0;
 * when that file is full, rotate shifts each file up by one number. The map oldest_ links the
 * methods: prune, keepFresh and append fill it, rotate moves its entries along with the files, and
 * earliest reads it. Thanks to it, prune need not read a file whose oldest record is known to be
 * young enough.
 */
#include "app/core/diagnostics_store/diagnostic_journal.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/core/diagnostics/stored_record.h"
#include "app/core/diagnostics_store/text_files.h"

namespace orvantis {

namespace {

namespace fs = std::filesystem;

// The `utc` of a text that safeStored has already made canonical.
std::optional<UtcTime> recordUtc(const std::string& canonical) {
  // With exceptions turned off, malformed text gives a discarded value that is not an object, so
  // it ends as none instead of a throw.
  const auto object = nlohmann::json::parse(canonical, nullptr, false);
  if (!object.is_object() || !object.contains("utc") || !object["utc"].is_string()) {
    return std::nullopt;
  }
  return parseUtc(object["utc"].get<std::string>());
}

std::optional<UtcTime> oldestRecord(const fs::path& file) {
  const std::optional<std::string> bytes = readWholeFile(file);
  // An unreadable file must not look like one without records: prune hands the latter to
  // keepFresh, which deletes a file with nothing to keep.
  if (!bytes) {
    throw fs::filesystem_error("read", file, std::make_error_code(std::errc::io_error));
  }
  std::optional<UtcTime> oldest;
  for (const std::string_view line : completeLines(*bytes)) {
    const std::optional<std::string> canonical = safeStored(line);
    if (!canonical) continue;
    const std::optional<UtcTime> utc = recordUtc(*canonical);
    if (utc && (!oldest || *utc < *oldest)) oldest = utc;
  }
  return oldest;
}

// True when the file ends in the middle of a line (a write cut short).
bool endsTorn(const fs::path& path) {
  // Opened at its end, so tellg gives the size; a missing or empty file counts as not torn.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() <= 0) return false;
  in.seekg(-1, std::ios::end);
  char last = '\n';
  in.get(last);
  return last != '\n';
}

}  // namespace

DiagnosticJournal::DiagnosticJournal(fs::path folder, std::uintmax_t sizeLimit)
    : folder_(std::move(folder)),
      sizeLimit_(std::clamp(sizeLimit, kSmallestLimit, kLargestLimit)) {}

fs::path DiagnosticJournal::file(int generation) const {
  return folder_ / ("quil-" + std::to_string(generation) + ".jsonl");
}

std::optional<JournalLine> DiagnosticJournal::accept(
    std::string_view record, std::chrono::system_clock::time_point now) const {
  std::optional<std::string> canonical = safeStored(record);
  // The extra byte is the line feed. With a limit of 512 a text of 511 bytes still passes, so an
  // accepted line fits an empty file after a rotation.
  if (!canonical || !isFresh(*canonical, now) || canonical->size() + 1 > sizeLimit_) {
    return std::nullopt;
  }
  const std::optional<UtcTime> utc = recordUtc(*canonical);
  if (!utc) return std::nullopt;
  return JournalLine{std::move(*canonical), *utc};
}

// A file stays untouched when it is within the size limit and its oldest record is younger than
// the cutoff. One over the limit goes straight to keepFresh, and so does one where no valid record
// was found, which keepFresh then deletes.
void DiagnosticJournal::prune(std::chrono::system_clock::time_point now) {
  const auto cutoff = now - kRetention;
  for (int generation = 0; generation < kGenerations; ++generation) {
    const fs::path path = file(generation);
    if (!fs::exists(path)) {
      oldest_.erase(generation);
      continue;
    }
    if (fs::file_size(path) <= sizeLimit_) {
      if (!oldest_.contains(generation)) {
        if (const std::optional<UtcTime> oldest = oldestRecord(path)) oldest_[generation] = *oldest;
      }
      const auto known = oldest_.find(generation);
      if (known != oldest_.end() && known->second > cutoff) continue;
    }
    keepFresh(generation, now);
  }
}

void DiagnosticJournal::keepFresh(int generation, std::chrono::system_clock::time_point now) {
  const fs::path path = file(generation);
  const std::optional<std::string> bytes = readWholeFile(path);
  if (!bytes) throw fs::filesystem_error("read", path, std::make_error_code(std::errc::io_error));
  // The same age rule that sent the file here, so a kept file is not sent again.
  const auto cutoff = now - kRetention;
  std::vector<JournalLine> kept;
  for (const std::string_view line : completeLines(*bytes)) {
    std::optional<std::string> canonical = safeStored(line);
    if (!canonical) continue;
    const std::optional<UtcTime> utc = recordUtc(*canonical);
    if (utc && *utc > cutoff) kept.push_back({std::move(*canonical), *utc});
  }
  // The newest records win when the fresh ones alone are over the limit.
  std::uintmax_t size = 0;
  auto first = kept.end();
  // Walks back from the last line while the lines still fit. With a limit of 512 and texts of 300,
  // 200 and 250 bytes, the sizes run 251, then 452; adding 301 would exceed the limit, so the
  // first line is dropped.
  while (first != kept.begin() && size + std::prev(first)->text.size() + 1 <= sizeLimit_) {
    --first;
    size += first->text.size() + 1;
  }
  kept.erase(kept.begin(), first);
  // Forgotten before the files change: if a write below throws, the next prune judges the file by
  // its content and not by a remembered time.
  oldest_.erase(generation);
  if (kept.empty()) {
    fs::remove(path);
    return;
  }
  // Written beside the file and renamed over it: a crash leaves the old file or the new one.
  const fs::path fresh = path.string() + ".pruned";
  {
    // The block closes the stream before the rename. A file left by an earlier failed attempt is
    // truncated, and the flush brings out write errors while the old file is still in place.
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    for (const JournalLine& line : kept) out << line.text << '\n';
    out.flush();
    if (!out) throw fs::filesystem_error("prune", fresh, std::make_error_code(std::errc::io_error));
  }
  fs::rename(fresh, path);
  // Looks for the smallest time because the lines need not be in time order.
  oldest_[generation] =
      std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.utc < b.utc; })->utc;
}


std::vector<std::string> DiagnosticJournal::read(std::chrono::system_clock::time_point now) const {
  std::vector<std::string> records;
  // Counts down so that older generations come first; within a file the lines keep their written
  // order and are not sorted by time.
  for (int generation = kGenerations - 1; generation >= 0; --generation) {
    const fs::path path = file(generation);
    if (!fs::exists(path)) continue;
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
      throw fs::filesystem_error("read", path, std::make_error_code(std::errc::io_error));
    }
    for (const std::string_view line : completeLines(*bytes)) {
      std::optional<std::string> canonical = safeStored(line);
      if (canonical && isFresh(*canonical, now)) records.push_back(std::move(*canonical));
    }
  }
  return records;
}

void DiagnosticJournal::append(const JournalLine& line) {
  fs::create_directories(folder_);
  const fs::path current = file(0);
  // A torn last line costs the line feed that closes it.
  bool torn = endsTorn(current);
  // A text of 100 bytes costs 101, or 102 after a torn line. A file may be filled to exactly the
  // limit; one byte more rotates.
  const std::uintmax_t bytes = line.text.size() + 1 + (torn ? 1 : 0);
  if (fs::exists(current) && fs::file_size(current) + bytes > sizeLimit_) {
    rotate();
    // The torn line has moved away with its file, and the record now starts a new one.
    torn = false;
  }
  {
    std::ofstream out(current, std::ios::binary | std::ios::app);
    // The torn rest stays an incomplete line of its own, never part of this record.
    if (torn) out << '\n';
    out << line.text << '\n';
    out.flush();
    if (!out)
      throw fs::filesystem_error("append", current, std::make_error_code(std::errc::io_error));
  }
  oldest_.try_emplace(0, line.utc);
}

// Gives the time from which the store works out its next maintenance; none while no file has a
// known record.
std::optional<UtcTime> DiagnosticJournal::earliest() const {
  const auto oldest =
      std::min_element(oldest_.begin(), oldest_.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (oldest == oldest_.end()) return std::nullopt;
  return oldest->second;
}

void DiagnosticJournal::rotate() {
  const int last = kGenerations - 1;
  fs::remove(file(last));
  oldest_.erase(last);
  // Goes from the highest number down so that each rename finds its target name free: 2 is
  // removed, 1 becomes 2, 0 becomes 1. Afterwards no generation 0 exists, and append creates it.
  for (int generation = last - 1; generation >= 0; --generation) {
    if (!fs::exists(file(generation))) continue;
    fs::rename(file(generation), file(generation + 1));
    if (const auto known = oldest_.extract(generation)) {
      oldest_[generation + 1] = known.mapped();
    }
  }
}

}  // namespace orvantis

#include "plugin/platform/route_journal.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include "plugin/platform/files.h"

namespace orvantis::platform {
namespace {

std::string JournalText(const std::vector<RouteRow>& rows) {
  std::string text;
  for (const RouteRow& row : rows) text += RouteRowText(row) + '\n';
  return text;
}

bool Absent(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return status.type() == std::filesystem::file_type::not_found;
}

// Leaves a journal naming exactly `rows` (none at all when empty). A fresh
// file renamed over the old one, so a crash meanwhile leaves the old journal
// or the new, both of which name every row still there.
bool KeepOnly(const std::filesystem::path& journal, const std::vector<RouteRow>& rows) {
  std::error_code error;
  if (rows.empty()) {
    std::filesystem::remove(journal, error);
    return !error;
  }
  const std::filesystem::path fresh = journal.parent_path() / (journal.filename().string() + ".new");
  std::filesystem::remove(fresh, error);
  if (!WritePrivateFile(fresh, {}) || !AppendToPrivateFile(fresh, JournalText(rows))) {
    std::filesystem::remove(fresh, error);
    return false;
  }
  std::filesystem::rename(fresh, journal, error);
  if (!error) return true;
  std::filesystem::remove(fresh, error);
  return false;
}

}  // namespace

std::filesystem::path RouteJournalPath(const std::filesystem::path& folder) { return folder / kRouteJournalName; }

RouteChanges::RouteChanges(RouteTable& table, std::filesystem::path folder)
    : table_(table), journal_(RouteJournalPath(folder)) {}

RouteChangeResult RouteChanges::Apply(const std::vector<RouteRow>& rows) {
  if (ownJournal_ || !Absent(journal_)) return {.error = RouteChangeError::kJournalPresent};
  for (const RouteRow& row : rows) {
    if (const RouteRowRefusal refusal = CheckTunnelRoute(row); refusal != RouteRowRefusal::kNone) {
      return {.error = RouteChangeError::kRefused, .row = row, .refusal = refusal};
    }
  }
  for (const RouteRow& row : rows) {
    if (table_.Exists(row)) continue;
    // The line is on the disk before the row can be in the table.
    if (!ownJournal_) ownJournal_ = WritePrivateFile(journal_, {});
    if (!ownJournal_ || !AppendToPrivateFile(journal_, RouteRowText(row) + '\n')) {
      RemoveAdded();
      return {.error = RouteChangeError::kJournalFailed, .row = row};
    }
    const RouteResult added = table_.Add(row);
    if (!added.ok()) {
      // kExists too: the row appeared since Exists and is someone else's;
      // rewriting the journal drops its line.
      RemoveAdded();
      return {.error = RouteChangeError::kTableFailed, .row = row, .table = added};
    }
    added_.push_back(row);
  }
  return {};
}

RouteChangeResult RouteChanges::Undo() { return RemoveAdded(); }

RouteChangeResult RouteChanges::RemoveAdded() {
  RouteChangeResult result;
  std::vector<RouteRow> kept;
  for (auto row = added_.rbegin(); row != added_.rend(); ++row) {
    const RouteResult removed = table_.Remove(*row);
    if (removed.ok() || removed.error == RouteError::kNotFound) continue;
    // The older rows are still removed: fewer rows stay behind.
    if (result.ok()) result = {.error = RouteChangeError::kUndoIncomplete, .row = *row, .table = removed};
    kept.insert(kept.begin(), *row);
  }
  added_ = std::move(kept);
  if (ownJournal_) {
    if (!KeepOnly(journal_, added_)) {
      if (result.ok()) result.error = RouteChangeError::kJournalFailed;
    } else if (added_.empty()) {
      ownJournal_ = false;
    }
  }
  return result;
}

LeftoverUndo UndoLeftover(const std::filesystem::path& journal, RouteTable& table) {
  LeftoverUndo result;
  if (Absent(journal)) return result;
  std::ifstream in(journal, std::ios::binary);
  if (!in) {
    result.error = RouteChangeError::kJournalFailed;
    return result;
  }
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();

  std::vector<RouteRow> rows;
  std::string_view rest = content;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // A line without its line feed was cut short while it was written, so
    // its Add never ran; even when it reads as a row it may not be the row.
    const std::string_view line = rest.substr(0, end);
    const std::optional<RouteRow> row = end == std::string_view::npos ? std::nullopt : ParseRouteRow(line);
    if (row && CheckTunnelRoute(*row) == RouteRowRefusal::kNone) {
      rows.push_back(*row);
    } else {
      result.skipped.emplace_back(line);
    }
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }

  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const RouteResult removed = table.Remove(*row);
    if (removed.ok() || removed.error == RouteError::kNotFound) {
      ++result.removed;
      continue;
    }
    if (result.remaining.empty()) result.table = removed;
    result.remaining.insert(result.remaining.begin(), *row);
  }
  if (!result.remaining.empty()) result.error = RouteChangeError::kUndoIncomplete;
  if (!KeepOnly(journal, result.remaining) && result.remaining.empty()) result.error = RouteChangeError::kJournalFailed;
  return result;
}

}  // namespace orvantis::platform

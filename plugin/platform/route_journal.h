#pragma once
// The full tunnel's route rows, added all at once and removed exactly.
//
// `RouteChanges::Apply` checks every row first (CheckTunnelRoute) and changes
// nothing when one is refused. A row the table already holds belongs to
// someone else: it is left alone and never removed. Each row it adds is
// appended to the undo journal, and on the disk, before the table is asked
// for it, so a crash leaves a journal naming every row it may have added
// (and at most one that it had not yet). On any failure the rows added so
// far are removed, newest first, and the journal with them.
//
// `Undo` removes what was added, newest first, then the journal; a row
// already gone counts as removed. Rows whose removal fails stay recorded, and
// the journal is rewritten to name just them, for another Undo or the next
// start's `UndoLeftover`; the same holds when the removal after a failed
// Apply fails. Destroying a RouteChanges changes nothing: the rows and the
// journal stay, as a crash would leave them.
//
// The journal is one file in a folder of the caller's that only this user
// may open; its lines are RouteRowText's, each ended by a line feed.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plugin/platform/route_rows.h"
#include "plugin/platform/route_table.h"

namespace orvantis::platform {

inline constexpr char kRouteJournalName[] = "tunnel-routes.journal";

// Where RouteChanges keeps its journal in `folder`.
std::filesystem::path RouteJournalPath(const std::filesystem::path& folder);

enum class RouteChangeError {
  kNone,
  kRefused,         // a row failed CheckTunnelRoute: nothing was changed
  kJournalPresent,  // a journal is there already (an earlier run's): nothing was changed
  kJournalFailed,   // the journal could not be read, written or removed
  kTableFailed,     // the table refused a row (Add found it there meanwhile, among others)
  kUndoIncomplete,  // some recorded rows could not be removed; they and the journal stay
};

struct RouteChangeResult {
  RouteChangeError error = RouteChangeError::kNone;
  std::optional<RouteRow> row;                       // the row refused or failing, when one is to blame
  RouteRowRefusal refusal = RouteRowRefusal::kNone;  // kRefused: why
  RouteResult table;                                 // kTableFailed, kUndoIncomplete: the table's answer

  bool ok() const { return error == RouteChangeError::kNone; }
};

class RouteChanges {
 public:
  // `table` must outlive this object; `folder` is private to the user.
  RouteChanges(RouteTable& table, std::filesystem::path folder);
  RouteChanges(const RouteChanges&) = delete;
  RouteChanges& operator=(const RouteChanges&) = delete;

  // Adds every row of `rows` the table lacks, or none. While this object
  // still has a journal of its own, answers kJournalPresent too.
  RouteChangeResult Apply(const std::vector<RouteRow>& rows);
  // Removes the recorded rows newest first, then the journal.
  RouteChangeResult Undo();

  // The rows this object added and has not removed, oldest first.
  const std::vector<RouteRow>& added() const { return added_; }

 private:
  RouteChangeResult RemoveAdded();

  RouteTable& table_;
  std::filesystem::path journal_;
  bool ownJournal_ = false;  // this object made the file at journal_, and it is still there
  std::vector<RouteRow> added_;
};

struct LeftoverUndo {
  RouteChangeError error = RouteChangeError::kNone;  // kNone, kUndoIncomplete or kJournalFailed
  std::size_t removed = 0;                           // rows removed, or found gone already
  std::vector<std::string> skipped;                  // lines that were no row the tunnel may add, as they were
  std::vector<RouteRow> remaining;                   // rows whose removal failed, oldest first
  RouteResult table;                                 // the first failing removal's answer
};

// Replays the journal at `journal` that a crashed run left: its rows removed
// newest first, each line read strictly and checked as Apply checked it, so
// that a damaged journal can never remove a row the tunnel would not have
// added. Afterwards the journal names just the remaining rows, and goes
// once there are none; without a journal there is nothing to do.
LeftoverUndo UndoLeftover(const std::filesystem::path& journal, RouteTable& table);

}  // namespace orvantis::platform

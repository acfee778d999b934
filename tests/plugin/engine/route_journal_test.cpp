// The tunnel's route rows applied all at once and removed exactly, through a
// table that records every call (Windows routes cannot be made here): rows
// that were there before stay, a failure takes back what was added, and the
// undo journal on the disk always names every row that may be in the table,
// so a new run can remove what a crashed one left.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/platform/route_journal.h"
#include "tests/plugin/system/log_files.h"

namespace orvantis::platform {
namespace {

using native_diagnostics::testing::ReadFile;
using native_diagnostics::testing::TempFolder;
using native_diagnostics::testing::WriteFile;

// Row texts are read as family, network, next hop, interface index and metric. This row is in the
// fixture's table from the start and must outlive the changes the tests make.
constexpr char kLan[] = "4 192.0.2.0/24 via 0.0.0.0 if 4 metric 0";
constexpr char kServer[] = "4 203.0.113.7/32 via 192.0.2.1 if 4 metric 0";
constexpr char kBypass[] = "4 192.168.0.0/16 via 192.0.2.1 if 4 metric 0";
constexpr char kLowHalf[] = "4 0.0.0.0/1 via 10.8.0.1 if 21 metric 5";
constexpr char kHighHalf[] = "4 128.0.0.0/1 via 10.8.0.1 if 21 metric 5";
// The same split for IPv6, by the top bit of the address.
constexpr char kLowHalf6[] = "6 ::/1 via :: if 21 metric 5";
constexpr char kHighHalf6[] = "6 8000::/1 via :: if 21 metric 5";
constexpr char kDefault[] = "4 0.0.0.0/0 via 192.0.2.1 if 4 metric 0";

// A row text that does not parse is reported with its text, and the empty row returned instead
// lets the test go on without reading an empty optional.
RouteRow Row(const std::string& text) {
  const std::optional<RouteRow> row = ParseRouteRow(text);
  EXPECT_TRUE(row) << text;
  return row.value_or(RouteRow{});
}

std::vector<RouteRow> Rows(std::initializer_list<const char*> texts) {
  std::vector<RouteRow> rows;
  for (const char* text : texts) rows.push_back(Row(text));
  return rows;
}

// The journal's form on the disk: one row text to a line, each ended by a line feed, the last one
// too.
std::string Lines(std::initializer_list<const char*> texts) {
  std::string lines;
  for (const char* text : texts) lines += std::string(text) + '\n';
  return lines;
}

// The table's log for `verb` on each of `rows` in turn.
std::vector<std::string> Calls(const char* verb, std::initializer_list<const char*> rows) {
  std::vector<std::string> calls;
  for (const char* row : rows) calls.push_back(std::string(verb) + ' ' + row);
  return calls;
}

// Takes `first` by value, so the caller's list is not changed.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The error_code overload answers false on a failure where the other one would throw.
bool Exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Thrown out of Add to leave Apply at that point, as a dying process would.
struct SimulatedCrash {};

// The system's table as a list of rows, matched exactly. Every Add and Remove
// is logged with its row's text, and each Add notes what the journal held at
// that moment.
class RecordingTable final : public RouteTable {
 public:
  RecordingTable(std::filesystem::path journal, std::vector<RouteRow> present)
      : rows(std::move(present)), journal_(std::move(journal)) {}

  RouteResult Add(const RouteRow& row) override {
    const std::string text = RouteRowText(row);
    // Logged before anything can fail, so `calls` holds refused attempts as well as successful
    // ones.
    calls.push_back("add " + text);
    // Read before the row enters `rows`, so it shows what a crash at this moment would leave on
    // the disk.
    journalAtAdd.push_back(ReadFile(journal_));
    // Comes after the snapshot and before the insert: the row's line is written, the row itself is
    // not in the table.
    if (crashAt == text) throw SimulatedCrash{};
    if (onAdd) onAdd();
    // A planned answer goes before the look at the table, so a test can report kExists for a row
    // that Exists() has just denied.
    if (const RouteResult* failure = Failure(addFailures, text)) return *failure;
    if (Exists(row)) return {RouteError::kExists, 5010};
    rows.push_back(row);
    return {};
  }

  RouteResult Remove(const RouteRow& row) override {
    const std::string text = RouteRowText(row);
    calls.push_back("remove " + text);
    // A planned failure leaves the row in place, as a refusal by the system would.
    if (const RouteResult* failure = Failure(removeFailures, text)) return *failure;
    const auto found = std::find(rows.begin(), rows.end(), row);
    if (found == rows.end()) return {RouteError::kNotFound, 1168};
    rows.erase(found);
    return {};
  }

  // Not logged, so `calls` compares changes to the table and says nothing about lookups.
  bool Exists(const RouteRow& row) override { return std::find(rows.begin(), rows.end(), row) != rows.end(); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RouteRow& row : rows) texts.push_back(RouteRowText(row));
    return texts;
  }

  std::vector<RouteRow> rows;  // what the table holds, oldest first
  std::vector<std::string> calls;
  std::vector<std::string> journalAtAdd;
  // Planned answers by row text. They stay in force until the test clears them, so repeated
  // attempts on a row fail alike.
  std::vector<std::pair<std::string, RouteResult>> addFailures, removeFailures;
  std::string crashAt;
  std::function<void()> onAdd;

 private:
  static const RouteResult* Failure(const std::vector<std::pair<std::string, RouteResult>>& failures,
                                    const std::string& text) {
    // The pointer leads into the list itself, so Add and Remove copy the result out at once.
    for (const auto& [row, result] : failures) {
      if (row == text) return &result;
    }
    return nullptr;
  }

  std::filesystem::path journal_;
};

class RouteChangesTest : public ::testing::Test {
 protected:
  const TempFolder folder_;
  const std::filesystem::path journal_ = RouteJournalPath(folder_.path);
  // Built from `journal_`, which is built from `folder_`: the order of these three members must
  // stay as it is.
  RecordingTable table_{journal_, Rows({kLan})};
};

TEST_F(RouteChangesTest, EveryRowIsAddedAndUndoRemovesThemNewestFirst) {
  RouteChanges changes(table_, folder_.path);
  const std::vector<RouteRow> rows = Rows({kServer, kLowHalf, kHighHalf, kLowHalf6, kHighHalf6});

  const RouteChangeResult applied = changes.Apply(rows);
  ASSERT_TRUE(applied.ok()) << static_cast<int>(applied.error);
  EXPECT_EQ(table_.Texts(), (std::vector<std::string>{kLan, kServer, kLowHalf, kHighHalf, kLowHalf6, kHighHalf6}));
  // The added rows are kept in the order they were applied, which Undo then walks backwards.
  EXPECT_EQ(changes.added(), rows);
  EXPECT_EQ(ReadFile(journal_), Lines({kServer, kLowHalf, kHighHalf, kLowHalf6, kHighHalf6}));
#ifndef _WIN32
  struct stat status {};
  ASSERT_EQ(stat(journal_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u) << "the journal is the user's alone";
#endif

  // Drops the five adds, so that the next comparison sees the removals alone.
  table_.calls.clear();
  const RouteChangeResult undone = changes.Undo();
  ASSERT_TRUE(undone.ok()) << static_cast<int>(undone.error);
  // The exact reverse of the adds: the route to the server, added first, goes last and so outlives
  // the halves that send traffic into the tunnel.
  EXPECT_EQ(table_.calls, Calls("remove", {kHighHalf6, kLowHalf6, kHighHalf, kLowHalf, kServer}));
  EXPECT_EQ(table_.Texts(), std::vector<std::string>{kLan});
  EXPECT_TRUE(changes.added().empty());
  EXPECT_FALSE(Exists(journal_));
}

TEST_F(RouteChangesTest, RowsAlreadyThereAreLeftAloneAndNeverRemoved) {
  table_.rows = Rows({kLan, kBypass, kLowHalf6});
  RouteChanges changes(table_, folder_.path);

  ASSERT_TRUE(changes.Apply(Rows({kServer, kBypass, kLowHalf, kLowHalf6})).ok());
  // Of the four rows asked for, kBypass and kLowHalf6 are in the table already, so two adds
  // remain. No add is even tried for the others.
  EXPECT_EQ(table_.calls, Calls("add", {kServer, kLowHalf}));
  EXPECT_EQ(ReadFile(journal_), Lines({kServer, kLowHalf}));

  ASSERT_TRUE(changes.Undo().ok());
  EXPECT_EQ(table_.Texts(), (std::vector<std::string>{kLan, kBypass, kLowHalf6}));
  // The log was not cleared: two adds and two removals make four.
  EXPECT_EQ(table_.calls.size(), 4u) << "removed only what it added";

  RouteChanges nothingToDo(table_, folder_.path);
  ASSERT_TRUE(nothingToDo.Apply(Rows({kBypass})).ok());
  EXPECT_FALSE(Exists(journal_)) << "no journal without a row added";
}

TEST_F(RouteChangesTest, EachRowIsInTheJournalOnTheDiskBeforeItsAdd) {
  RouteChanges changes(table_, folder_.path);
  ASSERT_TRUE(changes.Apply(Rows({kServer, kLowHalf, kHighHalf})).ok());
  // One snapshot for each add. Each already ends with the line of the row being added, so a crash
  // between the two steps leaves a line too many and never a row without one.
  EXPECT_EQ(table_.journalAtAdd, (std::vector<std::string>{Lines({kServer}), Lines({kServer, kLowHalf}),
                                                           Lines({kServer, kLowHalf, kHighHalf})}));
}

TEST_F(RouteChangesTest, ARefusedRowChangesNothing) {
  RouteChanges changes(table_, folder_.path);
  // The refused row stands last, yet the table sees no call: all rows are checked before the first
  // one is added.
  const RouteChangeResult result = changes.Apply(Rows({kServer, kLowHalf, kDefault}));
  EXPECT_EQ(result.error, RouteChangeError::kRefused);
  EXPECT_EQ(result.refusal, RouteRowRefusal::kDefaultRoute);
  EXPECT_EQ(result.row, Row(kDefault));
  EXPECT_TRUE(table_.calls.empty());
  EXPECT_FALSE(Exists(journal_));
}

TEST_F(RouteChangesTest, AFailureMidwayRemovesWhatWasAddedNewestFirst) {
  const struct {
    const char* failing;
    RouteResult answer;
    // What the table must have been asked. When the first row fails there is nothing to take back;
    // when the third fails, the two before it are removed, and the failed row itself is not.
    std::vector<std::string> calls;
  } cases[] = {
      {kServer, {RouteError::kAccessDenied, 5}, Calls("add", {kServer})},
      {kHighHalf,
       {RouteError::kFailed, 1168},
       Joined(Calls("add", {kServer, kLowHalf, kHighHalf}), Calls("remove", {kLowHalf, kServer}))},
      // Appeared since it was looked for: someone else's, and kept.
      {kHighHalf,
       {RouteError::kExists, 5010},
       Joined(Calls("add", {kServer, kLowHalf, kHighHalf}), Calls("remove", {kLowHalf, kServer}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " fails with " + std::to_string(c.answer.systemError));
    // A folder and a table for each case, so that no journal or row of one pass reaches the next.
    const TempFolder folder;
    RecordingTable table(RouteJournalPath(folder.path), Rows({kLan}));
    table.addFailures = {{c.failing, c.answer}};
    RouteChanges changes(table, folder.path);

    const RouteChangeResult result = changes.Apply(Rows({kServer, kLowHalf, kHighHalf}));
    EXPECT_EQ(result.error, RouteChangeError::kTableFailed);
    EXPECT_EQ(result.row, Row(c.failing));
    // The table's own answer is passed on unchanged, next to the row it was given for.
    EXPECT_EQ(result.table.error, c.answer.error);
    EXPECT_EQ(result.table.systemError, c.answer.systemError);
    EXPECT_EQ(table.calls, c.calls);
    EXPECT_EQ(table.Texts(), std::vector<std::string>{kLan});
    EXPECT_TRUE(changes.added().empty());
    // With everything taken back no row is left to remember, so the journal goes too and does not
    // block the next Apply.
    EXPECT_FALSE(Exists(RouteJournalPath(folder.path)));
  }
}

TEST_F(RouteChangesTest, AJournalThatCannotBeWrittenStopsBeforeTheTable) {
  // The journal vanishes after the first add: the next line cannot be
  // appended, so its row is never added, and the first is taken back.
  table_.onAdd = [this] { std::filesystem::remove(journal_); };
  RouteChanges changes(table_, folder_.path);
  const RouteChangeResult result = changes.Apply(Rows({kServer, kLowHalf}));
  EXPECT_EQ(result.error, RouteChangeError::kJournalFailed);
  // The result names the row whose line could not be written, not the one that was added before
  // it.
  EXPECT_EQ(result.row, Row(kLowHalf));
  EXPECT_EQ(table_.calls, Joined(Calls("add", {kServer}), Calls("remove", {kServer})));
  EXPECT_EQ(table_.Texts(), std::vector<std::string>{kLan});

  // Here the folder itself does not exist, so the journal fails at its first line and the table is
  // never asked.
  const TempFolder parent;
  RecordingTable table(RouteJournalPath(parent.path / "missing"), Rows({kLan}));
  RouteChanges nowhere(table, parent.path / "missing");
  EXPECT_EQ(nowhere.Apply(Rows({kServer})).error, RouteChangeError::kJournalFailed);
  EXPECT_TRUE(table.calls.empty());
}

TEST_F(RouteChangesTest, ACrashedRunsRowsAreRemovedByTheNextRun) {
  table_.crashAt = kHighHalf;  // dies inside the third Add, its line written, its row not added
  {
    // This block destroys `crashed` before the journal is read. The lines found afterwards show
    // that neither the exception nor the destructor tidies up.
    RouteChanges crashed(table_, folder_.path);
    EXPECT_THROW(crashed.Apply(Rows({kServer, kLowHalf, kHighHalf, kLowHalf6})), SimulatedCrash);
  }
  EXPECT_EQ(ReadFile(journal_), Lines({kServer, kLowHalf, kHighHalf}));
  table_.crashAt.clear();
  table_.calls.clear();

  RouteChanges next(table_, folder_.path);
  // The journal on the disk still names three rows. Writing over it would lose them, so Apply
  // stops before it touches the table.
  EXPECT_EQ(next.Apply(Rows({kServer})).error, RouteChangeError::kJournalPresent);
  EXPECT_TRUE(table_.calls.empty()) << "nothing is added over a leftover journal";

  const LeftoverUndo leftover = UndoLeftover(journal_, table_);
  EXPECT_EQ(leftover.error, RouteChangeError::kNone);
  // The journal names kServer, kLowHalf and kHighHalf. The first two are in the table; the third
  // is answered with kNotFound, which serves the purpose as well. kLowHalf6 has no line, as the
  // crash came before its turn.
  EXPECT_EQ(leftover.removed, 3u) << "the row never added counts as removed";
  EXPECT_TRUE(leftover.skipped.empty());
  EXPECT_EQ(table_.calls, Calls("remove", {kHighHalf, kLowHalf, kServer}));
  EXPECT_EQ(table_.Texts(), std::vector<std::string>{kLan});
  EXPECT_FALSE(Exists(journal_));
  // The object that refused a moment ago works once the leftover is gone, so a new one is not
  // needed.
  EXPECT_TRUE(next.Apply(Rows({kServer})).ok());

  const std::size_t calls = table_.calls.size();
  EXPECT_TRUE(UndoLeftover(folder_.path / "none", table_).skipped.empty());
  EXPECT_EQ(table_.calls.size(), calls) << "no journal, nothing to do";
}

TEST_F(RouteChangesTest, JournalLinesThatAreNoTunnelRowAreSkippedAndReported) {
  table_.rows = Rows({kLan, kDefault, kServer, kHighHalf, kLowHalf6});
  // Seven lines in all. The third is a good row but for the blank at its end, and the last is a
  // good row without its line feed.
  WriteFile(journal_, Lines({kServer, "hello", "4 0.0.0.0/1 via 10.8.0.1 if 21 metric 5 ", kDefault, "", kHighHalf}) +
                          kLowHalf6);  // the last line lost its line feed in the crash

  const LeftoverUndo leftover = UndoLeftover(journal_, table_);
  EXPECT_EQ(leftover.error, RouteChangeError::kNone);
  // kServer and kHighHalf are removed, and the other five of the seven lines are reported as
  // skipped.
  EXPECT_EQ(leftover.removed, 2u);
  // An unfinished line may be cut short, so it is not trusted even when it parses. Since a line is
  // complete before its row is added, the run that wrote it cannot have added that row, and
  // kLowHalf6 stays in the table.
  EXPECT_EQ(leftover.skipped,
            (std::vector<std::string>{"hello", "4 0.0.0.0/1 via 10.8.0.1 if 21 metric 5 ", kDefault, "", kLowHalf6}));
  EXPECT_EQ(table_.calls, Calls("remove", {kHighHalf, kServer}));
  EXPECT_EQ(table_.Texts(), (std::vector<std::string>{kLan, kDefault, kLowHalf6}))
      << "the default route is never removed, whatever the journal says";
  // The journal goes although lines were skipped, so `skipped` is the last trace of them.
  EXPECT_FALSE(Exists(journal_));
}

TEST_F(RouteChangesTest, ARowThatCannotBeRemovedStaysInTheJournalUntilItIs) {
  RouteChanges changes(table_, folder_.path);
  ASSERT_TRUE(changes.Apply(Rows({kServer, kLowHalf, kHighHalf})).ok());
  // The table now holds kLan, kServer, kLowHalf, kHighHalf, so index 2 is kLowHalf.
  table_.rows.erase(table_.rows.begin() + 2);  // the low half went with its interface
  table_.removeFailures = {{kHighHalf, {RouteError::kAccessDenied, 5}}};

  const RouteChangeResult undone = changes.Undo();
  EXPECT_EQ(undone.error, RouteChangeError::kUndoIncomplete);
  EXPECT_EQ(undone.row, Row(kHighHalf));
  EXPECT_EQ(undone.table.error, RouteError::kAccessDenied);
  // Undo meets the failure at its first row and still goes on: kLowHalf is not found and counts as
  // gone, kServer is removed. One row is left to record.
  EXPECT_EQ(changes.added(), Rows({kHighHalf}));
  // The journal is cut down to the rows still in the table, so a later run does not ask again for
  // those already gone.
  EXPECT_EQ(ReadFile(journal_), Lines({kHighHalf}));
  EXPECT_EQ(table_.Texts(), (std::vector<std::string>{kLan, kHighHalf}));

  // The next start, still without the rights, keeps the record...
  const LeftoverUndo stillThere = UndoLeftover(journal_, table_);
  EXPECT_EQ(stillThere.error, RouteChangeError::kUndoIncomplete);
  // The rows left are handed back along with the error, and the journal still names the same ones.
  EXPECT_EQ(stillThere.remaining, Rows({kHighHalf}));
  EXPECT_EQ(stillThere.table.systemError, 5u);
  EXPECT_EQ(ReadFile(journal_), Lines({kHighHalf}));

  // ...and the one after removes it.
  table_.removeFailures.clear();
  const LeftoverUndo removed = UndoLeftover(journal_, table_);
  EXPECT_EQ(removed.error, RouteChangeError::kNone);
  // One row, not three: the first Undo had already dropped the other two from the journal.
  EXPECT_EQ(removed.removed, 1u);
  EXPECT_EQ(table_.Texts(), std::vector<std::string>{kLan});
  EXPECT_FALSE(Exists(journal_));
}

}  // namespace
}  // namespace orvantis::platform

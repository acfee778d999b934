/*
 * Runs the diagnostic store against real files in a temporary folder while the test controls its
 * clock and timers. The fixture hands the store a clock that reads `now`, a timer factory that
 * only records what was armed, and a listener that notes the result of each pruning. Appends and
 * reads are waited for through their tasks. Maintenance started by a fired timer gives the test no
 * task, so those tests run the event loop until the files or the listener's notes show the result.
 */
#include "app/core/diagnostics_store/diagnostic_store.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/diagnostics/failure_category.h"
#include "app/core/diagnostics_store/store_closed_error.h"
#include "tests/app/core/diagnostics_store/store_test_support.h"

namespace orvantis {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::fileText;
using testing::joinedLines;
using testing::kNow;
using testing::recordAt;
using testing::settleUntil;
using testing::writeFile;
namespace fs = std::filesystem;

// Timers that only fire when the test says so.
class FakeTimers {
 public:
  // Shared by FakeTimers and the handle the store owns, so an entry can still be looked at after
  // the store has destroyed its handle.
  struct Armed {
    milliseconds delay;
    std::function<void()> fire;
    bool cancelled = false;
  };

  StoreTimerFactory factory() {
    return [this](milliseconds delay, std::function<void()> fire) -> std::unique_ptr<StoreTimer> {
      auto armed = std::make_shared<Armed>(Armed{delay, std::move(fire)});
      armed_.push_back(armed);
      return std::make_unique<Handle>(armed);
    };
  }

  // The delay of the one timer still armed, if any.
  std::optional<milliseconds> pending() const {
    const std::shared_ptr<Armed> armed = liveTimer();
    return armed ? std::optional(armed->delay) : std::nullopt;
  }

  // Firing does not cancel the entry: it counts as live until its handle is destroyed, so the
  // store has to let go of a fired timer for pending() to show the next one.
  void fire() {
    const std::shared_ptr<Armed> armed = liveTimer();
    ASSERT_TRUE(armed) << "no timer armed";
    const std::function<void()> fire = armed->fire;
    fire();
  }

 private:
  struct Handle : StoreTimer {
    explicit Handle(std::shared_ptr<Armed> armed) : armed(std::move(armed)) {}
    // Destroying the handle is how the store cancels a timer; there is no separate call for it.
    ~Handle() override { armed->cancelled = true; }
    std::shared_ptr<Armed> armed;
  };

  std::shared_ptr<Armed> liveTimer() const {
    std::shared_ptr<Armed> live;
    for (const auto& armed : armed_) {
      if (armed->cancelled) continue;
      EXPECT_FALSE(live) << "more than one timer armed";
      live = armed;
    }
    return live;
  }

  std::vector<std::shared_ptr<Armed>> armed_;
};

class StoreTest : public ::testing::Test {
 protected:
  // Runs after tests that have closed the store themselves too, so a second close must succeed.
  // Closing here lets queued work finish while the members its callbacks use still exist.
  ~StoreTest() override { testing::completed(store.close()); }

  fs::path file(int generation) const {
    return folder / ("quil-" + std::to_string(generation) + ".jsonl");
  }

  testing::TempFolder temp;
  fs::path folder = temp.path() / "quil-diagnostics";
  std::chrono::system_clock::time_point now = kNow;
  FakeTimers timers;
  std::vector<bool> retention;
  // Lines in generation 0 whenever a pruning reports: one operation's file
  // work never overlaps another's.
  std::vector<long> linesAtPruning;
  // Declared last, so it is destroyed first: its callbacks use the clock value, the timers and
  // both vectors above.
  DiagnosticStore store{
      folder,
      [this](bool failing) {
        retention.push_back(failing);
        const std::string text = fileText(file(0));
        linesAtPruning.push_back(std::count(text.begin(), text.end(), '\n'));
      },
      DiagnosticStoreOptions{
          .sizeLimit = 4096, .clock = [this] { return now; }, .timers = timers.factory()}};
};

TEST_F(StoreTest, QueuedAppendsLandInCallOrderAndCloseWaitsForThem) {
  std::vector<std::string> records;
  std::vector<QCoro::Task<>> appends;
  for (int i = 0; i < 6; ++i) {
    records.push_back(recordAt(kNow - std::chrono::minutes{10 - i}));
    appends.push_back(store.append(records.back()));
  }
  testing::completed(store.close());
  for (const QCoro::Task<>& append : appends) EXPECT_TRUE(append.isReady());
  EXPECT_EQ(fileText(file(0)), joinedLines(records));
  // Append number i finds i lines at its pruning: it prunes before writing its own record and
  // after the previous one has been written.
  EXPECT_EQ(linesAtPruning, (std::vector<long>{0, 1, 2, 3, 4, 5}));
}

TEST_F(StoreTest, EveryOperationAfterCloseFailsAtOnceAndWritesNothing) {
  const std::string written = recordAt(kNow - 1h);
  testing::completed(store.append(written));
  ASSERT_TRUE(timers.pending());
  testing::completed(store.close());
  EXPECT_FALSE(timers.pending());

  QCoro::Task<> append = store.append(recordAt(kNow));
  EXPECT_TRUE(append.isReady());
  QCoro::Task<std::vector<std::string>> read = store.read();
  EXPECT_TRUE(read.isReady());
  for (const std::exception_ptr& failure :
       {testing::failureOf(std::move(append)), testing::failureOf(std::move(read))}) {
    try {
      std::rethrow_exception(failure);
    } catch (const StoreClosedError& error) {
      EXPECT_STREQ(error.what(), "diagnostic_store_closed");
      EXPECT_EQ(failureCategory(failure), "state");
    } catch (...) {
      ADD_FAILURE() << "not the closed store's error";
    }
  }
  EXPECT_EQ(fileText(file(0)), written + '\n');
  EXPECT_FALSE(timers.pending());
}

TEST_F(StoreTest, InvalidOrStaleRecordsAreDroppedWithoutError) {
  for (const std::string& record : {std::string("alice@example.com"), recordAt(kNow - 8 * 24h)}) {
    testing::completed(store.append(record));
  }
  // Not even the folder was created and no pruning was reported, so both records were turned away
  // before any file work. The second is 8 days old, past the 7-day retention.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(retention.empty());
}

TEST_F(StoreTest, ReadPrunesFirstAndGivesFreshRecordsOldestFirst) {
  const std::string oldest = recordAt(kNow - 3h);
  const std::string older = recordAt(kNow - 2h);
  const std::string newer = recordAt(kNow - 1h);
  // Higher generations hold older records, so oldest first means reading 2, 1, 0. The first record
  // here is one second past the 7 days.
  writeFile(file(2), joinedLines({recordAt(kNow - 7 * 24h - 1s), oldest}));
  writeFile(file(1), joinedLines({older, "{corrupt"}));
  writeFile(file(0), joinedLines({newer}));
  EXPECT_EQ(testing::completed(store.read()), (std::vector<std::string>{oldest, older, newer}));
  EXPECT_EQ(fileText(file(2)), oldest + '\n') << "the stale record is gone, the fresh one kept";
  EXPECT_EQ(retention, std::vector<bool>{false});
}

TEST_F(StoreTest, MaintenanceIsDueWhenTheOldestRecordAgesOut) {
  const std::string younger = recordAt(kNow - 1h);
  testing::completed(store.append(recordAt(kNow - 24h)));
  testing::completed(store.append(younger));
  // The oldest record is 24 hours old and may stay 7 days, which leaves 6; the younger append does
  // not push that back. Six days on, the younger one is 6 days and 1 hour old, which leaves 23
  // hours.
  EXPECT_EQ(timers.pending(), milliseconds{6 * 24h});

  // The older record ages out; the younger one stays, due in 23 hours.
  now = kNow + 6 * 24h;
  timers.fire();
  ASSERT_TRUE(settleUntil([&] { return fileText(file(0)) == younger + '\n'; }));
  ASSERT_TRUE(settleUntil([&] { return retention.size() == 3; }));
  EXPECT_EQ(retention.back(), false);
  EXPECT_EQ(timers.pending(), milliseconds{23h});
}

// The clock moves while an operation runs: the listener hears the pruning
// before the maintenance is scheduled.
TEST_F(StoreTest, MaintenanceDelayStaysWithinZeroAndARetentionPeriod) {
  struct Case {
    const char* name;
    std::chrono::system_clock::duration clockMove;
    milliseconds delay;
  };
  // The record is one hour old at kNow. Seven days later it is overdue by an hour, and the
  // negative delay becomes zero. With the clock 30 days back it would be due in 37 days less an
  // hour, which is cut to 7 days.
  const std::vector<Case> cases{
      {"oldest record aged out meanwhile", 7 * 24h, milliseconds::zero()},
      {"clock went back a month", -30 * 24h, milliseconds{7 * 24h}},
  };
  for (const Case& c : cases) {
    testing::TempFolder own;
    FakeTimers ownTimers;
    std::chrono::system_clock::time_point moving = kNow;
    DiagnosticStore moved(
        own.path(), [&](bool) { moving = kNow + c.clockMove; },
        DiagnosticStoreOptions{.clock = [&] { return moving; }, .timers = ownTimers.factory()});
    writeFile(own.path() / "quil-0.jsonl", joinedLines({recordAt(kNow - 1h)}));
    testing::completed(moved.read());
    EXPECT_EQ(ownTimers.pending(), c.delay) << c.name;
    testing::completed(moved.close());
  }
}

TEST_F(StoreTest, AFailedPruningRaisesRetentionAndRetriesAfterAMinute) {
  fs::create_directories(file(0));  // a folder where a journal file belongs
  const std::string record = recordAt(kNow - 1h);
  EXPECT_THROW(testing::completed(store.append(record)), fs::filesystem_error);
  EXPECT_EQ(retention, std::vector<bool>{true});
  EXPECT_EQ(timers.pending(), milliseconds{60s});
  EXPECT_FALSE(fs::exists(file(0) / "quil-0.jsonl"));

  // Still failing: retried again a minute later.
  timers.fire();
  ASSERT_TRUE(settleUntil([&] { return retention.size() == 2; }));
  EXPECT_EQ(retention.back(), true);
  EXPECT_EQ(timers.pending(), milliseconds{60s});

  // fs::remove deletes a folder only when it is empty, so this also relies on the failed attempts
  // having left nothing inside.
  fs::remove(file(0));
  timers.fire();
  ASSERT_TRUE(settleUntil([&] { return retention.size() == 3; }));
  EXPECT_EQ(retention.back(), false);
  // The failed append never wrote its record, so the journal is empty and nothing is left to age
  // out.
  EXPECT_FALSE(timers.pending());

  // The failures blocked nothing that came after them.
  testing::completed(store.append(record));
  EXPECT_EQ(fileText(file(0)), record + '\n');
}

TEST_F(StoreTest, AWriteFailureReachesTheCallerAndTheNextAppendStillRuns) {
  writeFile(temp.path() / "blocked", "a file where the folder belongs");
  DiagnosticStore blocked(
      temp.path() / "blocked" / "quil-diagnostics", [](bool) {},
      DiagnosticStoreOptions{.clock = [this] { return now; }, .timers = timers.factory()});
  EXPECT_THROW(testing::completed(blocked.append(recordAt(kNow))), fs::filesystem_error);
  // The same error again shows that the second append really ran and was not stuck behind the
  // first. Sharing `timers` works because the fixture's own store arms nothing in this test.
  EXPECT_THROW(testing::completed(blocked.append(recordAt(kNow))), fs::filesystem_error);
  testing::completed(blocked.close());
}

}  // namespace
}  // namespace orvantis

/*
 * Drives the recorder with a hand-set clock and an in-memory sink, and checks its record text,
 * deduplication, bounded ring, queue to the sink and failure state. A record goes into the ring at
 * once, but reaches the sink only when the test runs the Qt event loop through settle(). Tests
 * that look at written texts therefore call configure, then record, then settle, in that order.
 * Time moves only when a test moves it, so window and age limits are hit to the millisecond.
 */
#include "app/core/diagnostics/diagnostics.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroSignal>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/diagnostics/diagnostic_identity.h"
#include "app/core/diagnostics/safe_stack.h"
#include "tests/app/core/diagnostics/diagnostic_test_support.h"

namespace orvantis {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::OwnError;
using testing::parsed;
using testing::thrown;

// Completes each waiting append when opened.
class Gate : public QObject {
  Q_OBJECT
 signals:
  // One emission serves the appends already waiting; an append that starts waiting later needs
  // another.
  void opened();
};

// The store's side: keeps what it is given; the next `failuresLeft` appends
// fail; with a gate, every append waits for it.
struct FakeSink {
  std::vector<std::string> written;
  int failuresLeft = 0;
  // Counts failed appends too, so it shows how often the recorder tried.
  int calls = 0;
  // Not owned. Null lets an append finish without suspending.
  Gate* gate = nullptr;
  int inFlight = 0;
  // Highest inFlight seen; 1 means that no two appends overlapped.
  int mostInFlight = 0;

  DiagnosticSink sink() {
    // A suspended append reads `this` from the lambda object, so that object and the FakeSink must
    // both live until it resumes.
    return [this](std::string text) -> QCoro::Task<> {
      ++calls;
      // Thrown inside a coroutine, the error reaches the recorder when it awaits the task, not at
      // the call. It leaves before inFlight is raised, so the count stays balanced.
      if (failuresLeft > 0) {
        --failuresLeft;
        throw std::runtime_error(testing::kPrivateText);
      }
      mostInFlight = std::max(mostInFlight, ++inFlight);
      if (gate) co_await qCoro(gate, &Gate::opened);
      --inFlight;
      // Reached only after the gate, so `written` lists finished appends in the order they
      // finished.
      written.push_back(std::move(text));
    };
  }
};

// Runs the events that are pending on this thread, which is what lets the recorder's queue drain
// to the sink.
void settle() { QCoreApplication::processEvents(); }

class DiagnosticsTest : public ::testing::Test {
 protected:
  DiagnosticsTest() {
    // Both signals are logged from the start, so a test can check how often they fired and not
    // just the final state.
    QObject::connect(&recorder, &Diagnostics::revisionChanged,
                     [this](qint64 revision) { revisions.push_back(revision); });
    QObject::connect(&recorder, &Diagnostics::persistenceFailingChanged,
                     [this](bool failing) { failingChanges.push_back(failing); });
  }

  // Records distinct events: each has its own operation, so none is deduplicated.
  void recordMany(int count) {
    for (int i = 0; i < count; ++i) {
      recorder.record(DiagnosticSource::vpn, DiagnosticCode::started,
                      {.operation = DiagnosticOperation()});
    }
  }

  // On an empty ring the test is marked as failed and goes on with a null JSON value, because
  // back() on an empty vector is undefined.
  nlohmann::json last() const {
    const std::vector<std::string> events = recorder.events();
    if (events.empty()) {
      ADD_FAILURE() << "nothing recorded";
      return {};
    }
    return parsed(events.back());
  }

  FakeClock time;
  // The clock's functions point into `time`, so `time` must be declared before the recorder and
  // outlive it.
  Diagnostics recorder{time.clock()};
  FakeSink store;
  std::vector<qint64> revisions;
  std::vector<bool> failingChanges;
};

TEST_F(DiagnosticsTest, RecordTextBeforeConfiguration) {
  // 1500 ms on top of 07.089 carries into the seconds and gives 08.589; the monotonic clock starts
  // at 0 and shows plain 1500.
  time.advance(1500ms);
  const DiagnosticOperation operation;
  recorder.record(DiagnosticSource::api, DiagnosticCode::failed,
                  {.stage = DiagnosticStage::request,
                   .error = thrown(OwnError(FailureClass::httpStatus(503))),
                   .operation = operation,
                   .action = DiagnosticAction::login,
                   .route = DiagnosticRoute::cdn});
  // The whole text is compared, so the order of the fields counts as well as their values.
  EXPECT_EQ(recorder.events(),
            std::vector<std::string>{
                R"({"utc":"2025-03-04T05:06:08.589Z","mono":1500,"version":"unknown",)"
                R"("build":"unknown","platform":"unknown","source":"api","code":"failed",)"
                R"("stage":"request","action":"login","route":"cdn","severity":"error",)"
                R"("incident":")" +
                operation.incident() + R"(","error":"http_503","stack":[]})"});
}

TEST_F(DiagnosticsTest, RecordTextAfterConfiguration) {
  recorder.configure("42", store.sink(), "1.2.3-beta.4");
  time.advance(250ms);
  recorder.record(DiagnosticSource::vpn, DiagnosticCode::degraded,
                  {.stage = DiagnosticStage::delete_});
  // No operation was passed, so the recorder supplied the incident itself. It can't be known
  // ahead, so it is read back and checked for form before it goes into the expected text.
  const std::string incident = last()["incident"];
  EXPECT_TRUE(isIncident(incident));
  EXPECT_EQ(recorder.events().back(),
            R"({"utc":"2025-03-04T05:06:07.339Z","mono":250,"version":"1.2.3-beta.4",)"
            R"("build":"42","platform":")" +
                std::string(buildPlatform()) +
                R"(","source":"vpn","code":"degraded","stage":"delete","action":"unknown",)"
                R"("route":"unknown","severity":"info","incident":")" +
                incident + R"(","error":"none","stack":[]})");
}

TEST_F(DiagnosticsTest, ErrorTextNeverReachesTheRecord) {
  recorder.record(DiagnosticSource::storage, DiagnosticCode::failed,
                  {.error = thrown(std::runtime_error(testing::kPrivateText))});
  ASSERT_EQ(recorder.events().size(), 1u);
  EXPECT_EQ(recorder.events().back().find("alice"), std::string::npos);
  EXPECT_EQ(last()["error"], "failure");
}

TEST_F(DiagnosticsTest, SeverityFollowsCodeAndError) {
  struct Case {
    DiagnosticCode code;
    std::optional<DiagnosticSeverity> severity;
    bool withError;
    const char* expected;
  };
  // An explicit severity wins. Without one, a failed code or the presence of an error gives error,
  // and the other codes listed give info. So succeeded with an error is recorded as error, while
  // failed with an explicit warning stays a warning.
  const std::vector<Case> cases = {
      {DiagnosticCode::failed, std::nullopt, false, "error"},
      {DiagnosticCode::degraded, std::nullopt, false, "info"},
      {DiagnosticCode::timeout, std::nullopt, false, "info"},
      {DiagnosticCode::succeeded, std::nullopt, true, "error"},
      {DiagnosticCode::failed, DiagnosticSeverity::warning, true, "warning"},
      {DiagnosticCode::rejected, DiagnosticSeverity::info, false, "info"},
  };
  for (const Case& c : cases) {
    recorder.record(DiagnosticSource::api, c.code,
                    {.severity = c.severity,
                     .error = c.withError ? thrown(std::runtime_error("x")) : nullptr,
                     .operation = DiagnosticOperation()});
    EXPECT_EQ(last()["severity"], c.expected) << toText(c.code);
  }
}

TEST_F(DiagnosticsTest, StackHoldsOnlyProgramLocationsAtMostEight) {
  const std::string root = SourceTree::program().sourceRoot.generic_string();
  // The path looks like the program's but lies under another root. It stands first so that, if it
  // were let through, front() below would show it.
  std::vector<DiagnosticLocation> stack = {{"/home/alice/orvantis/app/main/main.cpp", 3, 1}};
  for (std::uint_least32_t line = 1; line <= 10; ++line) {
    stack.push_back({root + "/app/core/vpn/vpn_controller.cpp", line, 7});
  }
  // The error was thrown and the record is made in a test file: not the program's.
  recorder.record(
      DiagnosticSource::vpn, DiagnosticCode::failed,
      {.error = thrown(OwnError(FailureClass::plain(FailureCategory::socket))), .stack = stack});
  const nlohmann::json recorded = last()["stack"];
  ASSERT_EQ(recorded.size(), 8u);
  EXPECT_EQ(recorded.front(), "app/core/vpn/vpn_controller.cpp:1:7");
  EXPECT_EQ(recorded.back(), "app/core/vpn/vpn_controller.cpp:8:7");
}

TEST_F(DiagnosticsTest, DeduplicationWindow) {
  struct Step {
    std::chrono::milliseconds at;
    bool withOperation;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t recorded;
  };
  // Only a recorded event starts the window. In the fifth case the event at 4000 is suppressed, so
  // 5000 is still measured from 0 and is recorded. In the last case 5000 is recorded and restarts
  // the window, so 9999 is only 4999 ms later and is suppressed. An event with an operation skips
  // the check but still starts a window for those without one.
  const std::vector<Case> cases = {
      {"4999 ms apart", {{0ms, false}, {4999ms, false}}, 1},
      {"5000 ms apart", {{0ms, false}, {5000ms, false}}, 2},
      {"with operations", {{0ms, true}, {4999ms, true}}, 2},
      {"operation first still sets the time", {{0ms, true}, {4999ms, false}}, 1},
      {"suppressed events do not move the window",
       {{0ms, false}, {4000ms, false}, {5000ms, false}},
       2},
      {"window restarts at each record", {{0ms, false}, {5000ms, false}, {9999ms, false}}, 2},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so no window carries over from the one before.
    FakeClock clock;
    Diagnostics fresh(clock.clock());
    for (const Step& step : c.steps) {
      // Only the monotonic clock moves, so the window can't depend on wall time.
      clock.monotonic = std::chrono::steady_clock::time_point{} + step.at;
      fresh.record(
          DiagnosticSource::api, DiagnosticCode::failed,
          {.error = thrown(std::runtime_error("x")),
           .operation = step.withOperation ? std::optional(DiagnosticOperation()) : std::nullopt});
    }
    EXPECT_EQ(fresh.events().size(), c.recorded) << c.name;
  }
}

TEST_F(DiagnosticsTest, DeduplicationKeyCoversEveryVocabularyField) {
  const auto failure = [](FailureCategory category) {
    return thrown(OwnError(FailureClass::plain(category)));
  };
  // The empty entry is the base, and each later entry sets one field on top of it. A field missing
  // from the key would turn its event into a duplicate and lower the count.
  const std::vector<DiagnosticDetails> distinct = {
      {},
      {.stage = DiagnosticStage::connect},
      {.error = failure(FailureCategory::socket)},
      {.error = failure(FailureCategory::timeout)},
      {.action = DiagnosticAction::login},
      {.route = DiagnosticRoute::cdn},
  };
  for (const DiagnosticDetails& details : distinct) {
    recorder.record(DiagnosticSource::api, DiagnosticCode::failed, details);
  }
  recorder.record(DiagnosticSource::vpn, DiagnosticCode::failed);
  recorder.record(DiagnosticSource::api, DiagnosticCode::stopped);
  // Severity and stack are not part of the key.
  recorder.record(
      DiagnosticSource::api, DiagnosticCode::failed,
      {.severity = DiagnosticSeverity::warning, .stack = {{"/elsewhere/app/x.cpp", 1, 1}}});
  // Six entries plus one change of source and one of code give 8. The clock stands still, so the
  // last event falls into the base entry's window and is dropped.
  EXPECT_EQ(recorder.events().size(), distinct.size() + 2);
}

TEST_F(DiagnosticsTest, RingKeepsTheNewest200AndRevisionCountsEveryRecord) {
  recordMany(1);
  const std::string first = recorder.events().front();
  recordMany(1);
  const std::string second = recorder.events().back();
  // 1 + 1 + 199 makes 201 records for 200 places: the first is pushed out and the second becomes
  // the oldest.
  recordMany(199);

  const std::vector<std::string> events = recorder.events();
  ASSERT_EQ(events.size(), Diagnostics::kRingLimit);
  EXPECT_EQ(events.front(), second);
  EXPECT_EQ(std::count(events.begin(), events.end(), first), 0);
  // The revision goes on counting past the ring's limit, so it shows a new record even when the
  // ring's size no longer changes.
  EXPECT_EQ(recorder.revision(), 201);
  ASSERT_EQ(revisions.size(), 201u);
  EXPECT_EQ(revisions.back(), 201);
}

TEST_F(DiagnosticsTest, NothingIsWrittenWithoutASink) {
  // Recorded before there is a sink: these stay in the ring and are not queued for later, so only
  // the fourth record is written.
  recordMany(3);
  recorder.configure("1", store.sink(), "1.0.0");
  settle();
  EXPECT_TRUE(store.written.empty());
  recordMany(1);
  settle();
  EXPECT_EQ(store.written, std::vector<std::string>{recorder.events().back()});
}

TEST_F(DiagnosticsTest, PendingQueueTakesFewerThan128) {
  recorder.configure("1", store.sink(), "1.0.0");
  // All 130 arrive before the event loop runs, so the queue fills with no chance to drain. Those
  // past kPendingLimit stay in the ring but do not reach the sink. 130 is below the ring's 200, so
  // the ring still holds every text to compare with.
  recordMany(130);
  EXPECT_TRUE(store.written.empty()) << "recording never waits for the sink";
  settle();

  const std::vector<std::string> events = recorder.events();
  ASSERT_EQ(events.size(), 130u);
  EXPECT_EQ(store.written,
            std::vector<std::string>(events.begin(), events.begin() + Diagnostics::kPendingLimit));

  // Once drained the queue takes records again.
  recordMany(1);
  settle();
  EXPECT_EQ(store.written.back(), recorder.events().back());
}

TEST_F(DiagnosticsTest, OneDrainAtATimeInRecordingOrder) {
  Gate gate;
  store.gate = &gate;
  recorder.configure("1", store.sink(), "1.0.0");
  recordMany(1);
  settle();
  // The first append is suspended on the gate by now. These two must wait in the queue and not
  // start a second drain, so calls stays at 1.
  recordMany(2);
  settle();
  EXPECT_EQ(store.calls, 1);
  // Three records need three openings: each lets one append finish, and settle lets the drain
  // begin the next, which then waits on the gate again.
  for (int i = 0; i < 3; ++i) {
    emit gate.opened();
    settle();
  }
  EXPECT_EQ(store.mostInFlight, 1);
  EXPECT_EQ(store.written, recorder.events());
}

TEST_F(DiagnosticsTest, FailingSinkRaisesWriteUntilTheNextSuccess) {
  recorder.configure("1", store.sink(), "1.0.0");
  store.failuresLeft = 1;
  // The first append throws and the two texts behind it are given up untried, hence one call for
  // three records. The ring keeps all three.
  recordMany(3);
  settle();
  EXPECT_TRUE(recorder.persistenceFailing());
  EXPECT_EQ(store.calls, 1) << "the waiting texts are dropped at the first failure";
  EXPECT_EQ(recorder.events().size(), 3u);

  // A new record starts a new drain, and its success clears the failing state. The three lost
  // texts are not tried again, so only this one is written.
  recordMany(1);
  settle();
  EXPECT_FALSE(recorder.persistenceFailing());
  EXPECT_EQ(store.written, std::vector<std::string>{recorder.events().back()});
  EXPECT_EQ(failingChanges, (std::vector<bool>{true, false}));
}

TEST_F(DiagnosticsTest, PersistenceFailingWhileAnyFailureIsRaised) {
  struct Step {
    DiagnosticPersistence kind;
    bool failing;
    bool expected;
  };
  // Each kind is tracked on its own: clearing setup in the third step leaves write raised, so the
  // combined state holds until the fifth. Clearing a kind that is not raised, as with retention,
  // changes nothing.
  const std::vector<Step> steps = {
      {DiagnosticPersistence::setup, true, true},   {DiagnosticPersistence::write, true, true},
      {DiagnosticPersistence::setup, false, true},  {DiagnosticPersistence::retention, false, true},
      {DiagnosticPersistence::write, false, false}, {DiagnosticPersistence::write, false, false},
  };
  for (const Step& step : steps) {
    recorder.setPersistenceFailure(step.kind, step.failing);
    EXPECT_EQ(recorder.persistenceFailing(), step.expected);
  }
  // Six calls change the combined state only twice, and the signal follows the state, not the
  // calls.
  EXPECT_EQ(failingChanges, (std::vector<bool>{true, false}));
}

TEST_F(DiagnosticsTest, ConfigureKeepsOnlySafeIdentity) {
  struct Case {
    const char* build;
    const char* version;
    const char* expectedBuild;
    const char* expectedVersion;
  };
  // Build and version are judged apart: in the last row eleven digits cost the build, while the
  // version is kept.
  const std::vector<Case> cases = {
      {"42", "1.2.3-beta.4", "42", "1.2.3-beta.4"},
      {"4a", "1.2", "unknown", "unknown"},
      {"", "1.2.3 beta", "unknown", "unknown"},
      {"12345678901", "1.2.3", "unknown", "1.2.3"},
  };
  for (const Case& c : cases) {
    // configure may be called again; the new identity applies to the records made after it.
    recorder.configure(c.build, store.sink(), c.version);
    recorder.record(DiagnosticSource::updater, DiagnosticCode::started,
                    {.operation = DiagnosticOperation()});
    EXPECT_EQ(last()["build"], c.expectedBuild) << c.build;
    EXPECT_EQ(last()["version"], c.expectedVersion) << c.version;
    EXPECT_EQ(last()["platform"], std::string(buildPlatform()));
  }
}

TEST_F(DiagnosticsTest, ConfigureEnablesPersistenceAndClearsSetup) {
  EXPECT_FALSE(recorder.persistenceEnabled());
  recorder.setPersistenceFailure(DiagnosticPersistence::setup, true);
  recorder.configure("1", store.sink(), "1.0.0");
  EXPECT_TRUE(recorder.persistenceEnabled());
  EXPECT_FALSE(recorder.persistenceFailing());
}

TEST_F(DiagnosticsTest, RestorePutsBackFreshValidRecordsWithoutWritingThem) {
  const auto recordedAt = [this](std::chrono::system_clock::duration shift) {
    // A separate recorder on a shifted copy of the clock makes each text. So it is a proper record
    // apart from its time, and the ring and revision under test stay untouched.
    FakeClock then = time;
    then.wall += shift;
    Diagnostics earlier(then.clock());
    earlier.record(DiagnosticSource::api, DiagnosticCode::succeeded);
    return earlier.events().back();
  };
  const std::string now = recordedAt(0s);
  const std::string old = recordedAt(-std::chrono::days{8});
  const std::string ahead = recordedAt(10min);
  // ordered_json keeps the fields in their order, so the text is the same record with one more
  // field at the end.
  nlohmann::ordered_json extra = nlohmann::ordered_json::parse(now);
  extra["message"] = testing::kPrivateText;

  recorder.configure("1", store.sink(), "1.0.0");
  recorder.restore({old, now, "not a record", ahead, extra.dump(), now});
  settle();
  // Of the six texts, the old one, the one ahead and the unreadable one are left out. The one with
  // the extra field comes back without it and so equals `now`, which makes three. Equal records
  // are not merged here.
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{now, now, now}));
  EXPECT_EQ(recorder.revision(), 3);
  EXPECT_TRUE(store.written.empty());
}

TEST_F(DiagnosticsTest, PreviewJoinsTheFreshRecords) {
  recorder.record(DiagnosticSource::api, DiagnosticCode::started);
  const std::string older = recorder.events().back();
  // An age of exactly seven days still counts as fresh; the extra millisecond below makes the
  // older record stale.
  time.advance(std::chrono::days{7});
  recorder.record(DiagnosticSource::api, DiagnosticCode::succeeded);
  const std::string newer = recorder.events().back();
  EXPECT_EQ(recorder.preview(), older + "\n" + newer);

  time.advance(1ms);
  EXPECT_EQ(recorder.preview(), newer);
  EXPECT_EQ(recorder.events().size(), 2u) << "stale records stay in the ring";
}

}  // namespace
}  // namespace orvantis

#include "diagnostics_test.moc"

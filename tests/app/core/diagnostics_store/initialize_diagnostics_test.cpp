/*
 * Runs initializeDiagnostics against real folders and checks what the recorder holds and what
 * reaches disk. Each test keeps its support folder under a temporary one, waits for the task with
 * completed, then looks at recorder.events(), the persistence flags and the journal files. Records
 * made later are written off the test's own call chain, so tests that expect new bytes poll the
 * journal with settleUntil before comparing. When setup fails, the recorder must keep working in
 * memory with the failure as its latest event.
 */
#include "app/core/diagnostics_store/initialize_diagnostics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/core/diagnostics/diagnostics.h"
#include "tests/app/core/diagnostics_store/store_test_support.h"

namespace orvantis {
namespace {

using namespace std::chrono_literals;
using testing::fileText;
using testing::joinedLines;
using testing::recordAt;
using testing::settleUntil;
using testing::writeFile;
namespace fs = std::filesystem;

// These run on the real clock: the recorder stamps its records with it.
class InitializeTest : public ::testing::Test {
 protected:
  // Generation 0 is the journal new records are appended to; generation 1 holds older ones.
  fs::path journal(int generation) const {
    return support / "quil-diagnostics" / ("quil-" + std::to_string(generation) + ".jsonl");
  }
  QString supportText() const { return QString::fromStdU16String(support.u16string()); }

  testing::TempFolder temp;
  fs::path support = temp.path() / "support";
  Diagnostics recorder;
};

TEST_F(InitializeTest, RestoresStoredRecordsAndWritesNewOnes) {
  const auto now = std::chrono::system_clock::now();
  const std::string stored = recordAt(now - 1h);
  // Eight days old and so past what a restore keeps, unlike the one-hour-old record in generation
  // 0.
  writeFile(journal(1), joinedLines({recordAt(now - 8 * 24h)}));
  writeFile(journal(0), joinedLines({stored, "{corrupt"}));

  testing::completed(initializeDiagnostics(recorder, supportText(), "1.2.3", "42"));

  EXPECT_EQ(recorder.events(), std::vector<std::string>{stored});
  EXPECT_TRUE(recorder.persistenceEnabled());
  EXPECT_FALSE(recorder.persistenceFailing());
  // Its only record had expired, so the file is removed rather than left behind.
  EXPECT_FALSE(fs::exists(journal(1)));

  recorder.record(DiagnosticSource::vpn, DiagnosticCode::stopped);
  // The file starts at stored.size() + 10 bytes: a newline after the record, then the eight
  // characters of "{corrupt" and their newline. A larger size means the new record has begun to
  // arrive.
  ASSERT_TRUE(settleUntil([&] { return fileText(journal(0)).size() > stored.size() + 10; }));
  const std::string written = recorder.events().back();
  // The corrupt line was not restored as an event, yet its bytes stay in the file and the new
  // record follows them.
  EXPECT_EQ(fileText(journal(0)), joinedLines({stored, "{corrupt", written}));
  const auto record = nlohmann::json::parse(written);
  EXPECT_EQ(record["version"], "1.2.3");
  EXPECT_EQ(record["build"], "42");
}

TEST_F(InitializeTest, InitializingAgainMovesToTheNewJournal) {
  testing::completed(initializeDiagnostics(recorder, supportText(), "1.2.3", "42"));
  recorder.record(DiagnosticSource::vpn, DiagnosticCode::started);
  const std::string first = recorder.events().back();
  ASSERT_TRUE(settleUntil([&] { return fileText(journal(0)) == first + '\n'; }));

  const fs::path second = temp.path() / "second";
  testing::completed(initializeDiagnostics(recorder, QString::fromStdU16String(second.u16string()),
                                           "1.2.3", "42"));
  recorder.record(DiagnosticSource::vpn, DiagnosticCode::stopped);
  const std::string next = recorder.events().back();
  const fs::path secondJournal = second / "quil-diagnostics" / "quil-0.jsonl";
  ASSERT_TRUE(settleUntil([&] { return fileText(secondJournal) == next + '\n'; }));
  // The record made after the move must not land in the first journal as well.
  EXPECT_EQ(fileText(journal(0)), first + '\n');
  EXPECT_FALSE(recorder.persistenceFailing());
}

// The recorder stays in memory only and says why.
TEST_F(InitializeTest, AFailureRaisesSetupAndIsRecorded) {
  struct Case {
    const char* name;
    // Prepares a folder inside `base` and names the support folder.
    std::function<fs::path(const fs::path& base)> prepare;
  };
  const std::vector<Case> cases{
      {"support folder cannot be created",
       [](const fs::path& base) {
         writeFile(base / "occupied", "a file, not a folder");
         return base / "occupied" / "support";
       }},
      {"journal cannot be read",
       [](const fs::path& base) {
         // A directory takes the journal's own name, so the path exists but cannot be read as a
         // file.
         fs::create_directories(base / "support" / "quil-diagnostics" / "quil-0.jsonl");
         return base / "support";
       }},
  };
  for (const Case& c : cases) {
    const fs::path base = temp.path() / c.name;
    const fs::path folder = c.prepare(base);
    // A new recorder for each case, so that flags and events left by one failure cannot satisfy
    // the checks of the next.
    Diagnostics fresh;

    testing::completed(
        initializeDiagnostics(fresh, QString::fromStdU16String(folder.u16string()), "1.2.3", "42"));

    EXPECT_TRUE(fresh.persistenceFailing()) << c.name;
    EXPECT_FALSE(fresh.persistenceEnabled()) << c.name;
    ASSERT_FALSE(fresh.events().empty()) << c.name;
    const auto record = nlohmann::json::parse(fresh.events().back());
    EXPECT_EQ(record["source"], "storage") << c.name;
    EXPECT_EQ(record["code"], "failed") << c.name;
    EXPECT_EQ(record["stage"], "startup") << c.name;
    EXPECT_EQ(record["error"], "filesystem") << c.name;

    // Nothing reaches any disk afterwards.
    fresh.record(DiagnosticSource::vpn, DiagnosticCode::stopped);
    // Gives a write queued on the event loop its chance to run before the folder is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fs::exists(folder / "quil-diagnostics" / "quil-1.jsonl")) << c.name;
  }
}

}  // namespace
}  // namespace orvantis

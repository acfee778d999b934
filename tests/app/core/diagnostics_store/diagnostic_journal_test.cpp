/*
 * Tests the journal on real files in a temporary folder, with the current time passed in as kNow.
 * A record goes through accept, which cleans it and checks its age and size, and then through
 * append, which writes it to generation 0 and rotates the files when it would not fit. prune
 * removes what is too old or too large and remembers the oldest record kept, which earliest
 * reports; read returns the fresh records, beginning with the highest generation.
 */
#include "app/core/diagnostics_store/diagnostic_journal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/app/core/diagnostics_store/store_test_support.h"

namespace orvantis {
namespace {

using namespace std::chrono_literals;
using testing::fileText;
using testing::joinedLines;
using testing::kNow;
using testing::recordAt;
using testing::writeFile;
namespace fs = std::filesystem;

class JournalTest : public ::testing::Test {
 protected:
  testing::TempFolder temp;
  // Built from temp, so it must be declared after it. The folder itself isn't created here, and
  // several tests depend on it being absent at first.
  fs::path folder = temp.path() / "quil-diagnostics";
};

TEST_F(JournalTest, SizeLimitIsClamped) {
  // Limits are forced into the range 512 to 2097152: 511 is raised to 512 and 2097153 is lowered
  // to 2097152.
  const std::vector<std::pair<std::uintmax_t, std::uintmax_t>> cases{
      {0, 512}, {511, 512}, {512, 512}, {4096, 4096}, {2097152, 2097152}, {2097153, 2097152}};
  for (const auto& [given, kept] : cases) {
    EXPECT_EQ(DiagnosticJournal(folder, given).sizeLimit(), kept) << given;
  }
}

TEST_F(JournalTest, FilesAreNamedByGeneration) {
  const DiagnosticJournal journal(folder, 1024);
  EXPECT_EQ(journal.file(0), folder / "quil-0.jsonl");
  EXPECT_EQ(journal.file(2), folder / "quil-2.jsonl");
}

TEST_F(JournalTest, AcceptsOnlyValidFreshRecordsThatFitAFile) {
  const std::string fresh = recordAt(kNow - 1h);
  std::string withExtraKey = fresh;
  // Inserted just before the closing brace, so the record stays valid JSON and differs from
  // `fresh` only by a key that accept must drop.
  withExtraKey.insert(withExtraKey.size() - 1, R"(,"message":"alice@example.com")");
  // Eight long but safe stack locations make a line of more than 512 bytes.
  const std::vector<std::string> longStack(8, "app/core/vpn/vpn_controller.cpp:1234567:12345");
  const std::string large = recordAt(kNow, longStack);
  // The added one is the line feed, which counts towards the file size. Without this check the
  // "larger than a file" row could pass or fail for the wrong reason.
  ASSERT_GT(large.size() + 1, 512u);

  struct Case {
    const char* name;
    std::string record;
    std::uintmax_t limit;
    std::optional<std::string> accepted;
  };
  const std::vector<Case> cases{
      {"fresh", fresh, 1024, fresh},
      {"unknown key dropped", withExtraKey, 1024, fresh},
      {"not a record", "{\"utc\":1}", 1024, std::nullopt},
      {"not JSON", "alice@example.com", 1024, std::nullopt},
      {"stale", recordAt(kNow - 7 * 24h - 1s), 1024, std::nullopt},
      {"from the future", recordAt(kNow + 301s), 1024, std::nullopt},
      {"larger than a file", large, 512, std::nullopt},
      {"fits a larger file", large, 2048, large},
  };
  for (const Case& c : cases) {
    const std::optional<JournalLine> line =
        DiagnosticJournal(folder, c.limit).accept(c.record, kNow);
    ASSERT_EQ(line.has_value(), c.accepted.has_value()) << c.name;
    if (line) {
      EXPECT_EQ(line->text, *c.accepted) << c.name;
    }
  }
}

// A line of n bytes meets a generation-0 file of `before` bytes.
TEST_F(JournalTest, RotatesOnlyWhenTheLineWouldPassTheLimit) {
  constexpr std::uintmax_t kLimit = 1024;
  const std::string record = recordAt(kNow);
  // The line feed is part of what append writes, so every size below is worked out with it.
  const std::uintmax_t n = record.size() + 1;
  // The last row leaves 52 bytes free and expects a rotation, which is right only while a line
  // needs more than 52.
  ASSERT_GT(n, 52u);

  struct Case {
    const char* name;
    std::optional<std::uintmax_t> before;
    bool rotates;
  };
  // The limit itself may be reached: kLimit - n bytes plus a line of n bytes gives exactly 1024
  // and stays in the file, while one byte more makes 1025 and rotates.
  const std::vector<Case> cases{
      {"no file yet", std::nullopt, false},
      {"fits exactly up to the limit", kLimit - n, false},
      {"one byte too many", kLimit - n + 1, true},
      {"52 bytes short", kLimit - 52, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    DiagnosticJournal journal(folder, kLimit);
    // A complete line of its own, so the file holds exactly `before` bytes.
    const std::string old0 = c.before ? std::string(*c.before - 1, 'x') + '\n' : std::string();
    if (c.before) writeFile(journal.file(0), old0);
    // Marker texts show where each file goes: on rotation generation 0 becomes 1, "one" moves to
    // 2, and "two" is lost.
    writeFile(journal.file(1), "one\n");
    writeFile(journal.file(2), "two\n");

    const std::optional<JournalLine> line = journal.accept(record, kNow);
    ASSERT_TRUE(line);
    journal.append(*line);

    if (c.rotates) {
      EXPECT_EQ(fileText(journal.file(0)), record + '\n') << c.name;
      EXPECT_EQ(fileText(journal.file(1)), old0) << c.name;
      EXPECT_EQ(fileText(journal.file(2)), "one\n") << c.name;
    } else {
      EXPECT_EQ(fileText(journal.file(0)), old0 + record + '\n') << c.name;
      EXPECT_EQ(fileText(journal.file(1)), "one\n") << c.name;
      EXPECT_EQ(fileText(journal.file(2)), "two\n") << c.name;
    }
  }
}

TEST_F(JournalTest, RotationWithoutAMiddleFileStillDropsTheOldest) {
  DiagnosticJournal journal(folder, 512);
  const std::string record = recordAt(kNow);
  // 500 bytes leave only 12 free under a limit of 512, so the append must rotate.
  writeFile(journal.file(0), std::string(500, 'x'));
  writeFile(journal.file(2), "two\n");
  journal.append(*journal.accept(record, kNow));
  EXPECT_EQ(fileText(journal.file(0)), record + '\n');
  // The file is moved as it stands: it had no closing line feed and gets none.
  EXPECT_EQ(fileText(journal.file(1)), std::string(500, 'x'));
  // Nothing moved into generation 2, yet its old file must go. Otherwise the oldest records would
  // outlive a rotation whenever generation 1 is missing.
  EXPECT_FALSE(fs::exists(journal.file(2)));
}

TEST_F(JournalTest, AppendCreatesMissingFolders) {
  DiagnosticJournal journal(folder / "deeper" / "still", 1024);
  const std::string record = recordAt(kNow);
  journal.append(*journal.accept(record, kNow));
  EXPECT_EQ(fileText(journal.file(0)), record + '\n');
  // append updates the remembered oldest time by itself, without a prune. Record times have
  // microsecond precision, so kNow is cut down to match.
  EXPECT_EQ(journal.earliest(), std::chrono::floor<std::chrono::microseconds>(kNow));
}

TEST_F(JournalTest, AppendFailsWhenTheFolderCannotBeCreated) {
  // A plain file stands where a parent folder is needed, so creating the journal folder must fail,
  // and append has to report that to its caller.
  writeFile(temp.path() / "occupied", "a file, not a folder");
  DiagnosticJournal journal(temp.path() / "occupied" / "quil-diagnostics", 1024);
  const std::optional<JournalLine> line = journal.accept(recordAt(kNow), kNow);
  EXPECT_THROW(journal.append(*line), fs::filesystem_error);
}

// Each file is judged by its oldest valid record; seven days old is too old.
// A file found too old or too large keeps its fresh records (the newest that
// fit), and only a file left with none is deleted.
TEST_F(JournalTest, PruneKeepsTheFreshRecordsOfAFileItJudgesTooOldOrTooLarge) {
  const auto week = std::chrono::days{7};
  struct Case {
    const char* name;
    int generation;
    std::string content;
    std::optional<std::string> left;  // none: the file is gone
  };
  const std::string recent = recordAt(kNow - 1h);
  const std::string newest = recordAt(kNow - 1min);
  const std::string almostAWeek = recordAt(kNow - week + 1s);
  // Grows until it first passes 1024 bytes, so the file is too large even before the newest record
  // is added.
  std::string oversized;
  while (oversized.size() <= 1024) oversized += recent + '\n';
  // What fits beside the newest record: that many of the others, the newest of them.
  std::string fitting;
  while (fitting.size() + recent.size() + 1 + newest.size() + 1 <= 1024) fitting += recent + '\n';
  // Records need not be in time order within a file: in the third row the stale one comes last, so
  // prune can't judge a file by its first line. Once a file is rewritten, corrupt lines go along
  // with the stale ones.
  const std::vector<Case> cases{
      {"a second short of a week", 0, joinedLines({almostAWeek, recent}), joinedLines({almostAWeek, recent})},
      {"exactly a week", 0, joinedLines({recordAt(kNow - week), recent}), joinedLines({recent})},
      {"a week and a second", 1, joinedLines({recent, recordAt(kNow - week - 1s)}), joinedLines({recent})},
      {"old record behind corrupt lines", 2, joinedLines({"{broken", recordAt(kNow - week - 1s), recent}),
       joinedLines({recent})},
      {"only old records", 0, joinedLines({recordAt(kNow - week - 1h), recordAt(kNow - week - 2h)}), std::nullopt},
      {"no valid line", 0, joinedLines({"{broken", "alice@example.com"}), std::nullopt},
      {"empty", 1, "", std::nullopt},
      {"valid lines but over the size limit", 0, oversized + newest + '\n',
       fitting + newest + '\n'},
  };
  for (const Case& c : cases) {
    // Each row must start with its one file alone, or earliest below would also reflect files from
    // the row before.
    fs::remove_all(folder);
    DiagnosticJournal journal(folder, 1024);
    writeFile(journal.file(c.generation), c.content);
    journal.prune(kNow);
    ASSERT_EQ(fs::exists(journal.file(c.generation)), c.left.has_value()) << c.name;
    if (c.left) {
      EXPECT_EQ(fileText(journal.file(c.generation)), *c.left) << c.name;
      EXPECT_LE(fs::file_size(journal.file(c.generation)), 1024u) << c.name;
    }
    // A deleted file must not leave its time behind, so earliest is empty exactly when nothing was
    // kept.
    EXPECT_EQ(journal.earliest().has_value(), c.left.has_value()) << c.name;
  }
}

TEST_F(JournalTest, AnAppendAfterATornLastLineStartsOnALineOfItsOwn) {
  DiagnosticJournal journal(folder, 4096);
  const std::string before = recordAt(kNow - 2h);
  // The first 20 characters of a record are not complete JSON, like a write that was cut off.
  const std::string torn = recordAt(kNow - 1h).substr(0, 20);
  writeFile(journal.file(0), before + '\n' + torn);
  const std::optional<JournalLine> line = journal.accept(recordAt(kNow), kNow);
  ASSERT_TRUE(line);
  journal.append(*line);
  // append ends the torn piece with a line feed first. Written straight after it, the new record
  // would join the broken text and be lost to read as well.
  EXPECT_EQ(fileText(journal.file(0)), before + '\n' + torn + '\n' + line->text + '\n');
  EXPECT_EQ(journal.read(kNow), (std::vector<std::string>{before, line->text}));
}

TEST_F(JournalTest, PruneRemembersTheOldestRecordOfEachKeptFile) {
  DiagnosticJournal journal(folder, 4096);
  writeFile(journal.file(0), joinedLines({recordAt(kNow - 1h)}));
  // The older record is second in its file, and this file holds the oldest of both, so the result
  // must be the minimum over all lines and files.
  writeFile(journal.file(1), joinedLines({recordAt(kNow - 2h), recordAt(kNow - 3h)}));
  journal.prune(kNow);
  EXPECT_EQ(journal.earliest(), std::chrono::floor<std::chrono::microseconds>(kNow - 3h));

  // A file deleted by something else is forgotten at the next pruning.
  fs::remove(journal.file(1));
  journal.prune(kNow);
  EXPECT_EQ(journal.earliest(), std::chrono::floor<std::chrono::microseconds>(kNow - 1h));
}

TEST_F(JournalTest, PruneFailsWhenAFileCannotBeExamined) {
  DiagnosticJournal journal(folder, 1024);
  // A folder in place of generation 0 can't be read as a journal file. prune must throw here and
  // not take it for an empty or missing file.
  fs::create_directories(journal.file(0));
  EXPECT_THROW(journal.prune(kNow), fs::filesystem_error);
}

TEST_F(JournalTest, ReadGivesValidFreshCompleteLinesOldestFileFirst) {
  DiagnosticJournal journal(folder, 4096);
  const std::string first = recordAt(kNow - 3h);
  const std::string second = recordAt(kNow - 2h);
  const std::string third = recordAt(kNow - 1h);
  std::string padded = second;
  padded.insert(padded.size() - 1, R"(,"path":"/home/alice")");
  writeFile(journal.file(2), joinedLines({first}));
  // Only the second line survives, and without its extra key: the others are broken, empty and
  // eight days old.
  writeFile(journal.file(1), joinedLines({"{\"utc\":", padded, "", recordAt(kNow - 8 * 24h)}));
  // The last line has no line feed yet: the writer was cut off.
  writeFile(journal.file(0), joinedLines({third}) + recordAt(kNow));
  // The cut-off record is valid JSON and fresh, so the missing line feed alone keeps it out.
  EXPECT_EQ(journal.read(kNow), (std::vector<std::string>{first, second, third}));
}

TEST_F(JournalTest, ReadOfAMissingFolderIsEmpty) {
  // A missing folder is the normal state before the first append, so it gives no records and no
  // error.
  EXPECT_TRUE(DiagnosticJournal(folder, 1024).read(kNow).empty());
}

}  // namespace
}  // namespace orvantis

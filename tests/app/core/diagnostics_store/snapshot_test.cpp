/*
 * Checks what survives when a diagnostic snapshot is sanitized and where the result is saved.
 * sanitizeDiagnosticSnapshot works line by line on text, so its tests compare plain strings.
 * exportDiagnosticSnapshot takes an unsanitized preview, writes only the sanitized text to a new
 * file and returns its path, or nothing when the recorder is not persisting. The moment is passed
 * in as kNow, so the age of a line is fixed.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics_store/snapshot_export.h"
#include "app/core/diagnostics_store/snapshot_sanitizer.h"
#include "tests/app/core/diagnostics_store/store_test_support.h"

namespace orvantis {
namespace {

using namespace std::chrono_literals;
using testing::fileText;
using testing::kNow;
using testing::recordAt;
namespace fs = std::filesystem;

std::string nativeLine(std::chrono::system_clock::time_point at) {
  return std::to_string(
             std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count()) +
         " 42 source=ProxyService phase=config event=config_failure";
}

// Puts the member just before the closing brace. The record must be an object that ends in that
// brace and already has a member, or the added comma would break the JSON.
std::string withExtra(std::string record, const std::string& member) {
  record.insert(record.size() - 1, "," + member);
  return record;
}

TEST(SanitizeSnapshot, KeepsFreshRecordsAndAcceptedNativeLinesOnly) {
  const std::string record = recordAt(kNow - 1h);
  const std::string native = nativeLine(kNow - 1h);
  struct Case {
    const char* name;
    std::string text;
    std::string sanitized;
  };
  // An unwanted member does not cost the whole record: it is dropped and the record comes back in
  // its original form. The stack case first cuts the text from the stack member onwards and closes
  // the object again, then adds a stack with an outside path. Records fail one second past 7 days
  // or at 301 s ahead. In the mixed text, blank and refused lines vanish and no newline follows
  // the last kept line.
  const std::vector<Case> cases{
      {"record", record, record},
      {"record with a private member", withExtra(record, R"("email":"alice@example.com")"), record},
      {"record with an outside stack location",
       withExtra(record.substr(0, record.find(R"(,"stack")")) + "}",
                 R"("stack":["/home/alice/x.cpp:1:1"])"),
       record},
      {"stale record", recordAt(kNow - 7 * 24h - 1s), ""},
      {"record from the future", recordAt(kNow + 301s), ""},
      {"native line", native, native},
      {"stale native line", nativeLine(kNow - 8 * 24h), ""},
      {"free text", "token=abc123 alice@example.com", ""},
      {"mixed", "hello\n" + record + "\n\n" + native + "\n/home/alice\n", record + "\n" + native},
      {"empty", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sanitizeDiagnosticSnapshot(c.text, kNow), c.sanitized) << c.name;
}

TEST(SanitizeSnapshot, LooksAtTheFirst400LinesOnly) {
  const std::string native = nativeLine(kNow);
  // With 399 lines before it the native line is the 400th and is kept; with 400 it is the 401st
  // and is never looked at.
  for (const auto& [before, kept] :
       std::vector<std::pair<std::size_t, bool>>{{399, true}, {400, false}}) {
    std::string text;
    for (std::size_t i = 0; i < before; ++i) text += "noise\n";
    text += native;
    EXPECT_EQ(sanitizeDiagnosticSnapshot(text, kNow), kept ? native : "") << before;
  }
}

TEST(SanitizeSnapshot, RefusesATextOverTheCharacterLimit) {
  const std::string native = nativeLine(kNow);
  struct Case {
    const char* name;
    std::size_t padding;
    std::string unit;  // one character
    bool kept;
  };
  // The native line, its newline and this much padding add up to exactly the limit. The two-byte
  // case has the same number of characters but more bytes, and passing it shows that characters
  // are counted.
  const std::size_t room = kSnapshotCharacterLimit - native.size() - 1;
  const std::vector<Case> cases{
      {"at the limit", room, "x", true},
      {"one over", room + 1, "x", false},
      {"at the limit in two-byte characters", room, "\xc3\xa9", true},
  };
  for (const Case& c : cases) {
    std::string text = native + '\n';
    text.reserve(text.size() + c.padding * c.unit.size());
    for (std::size_t i = 0; i < c.padding; ++i) text += c.unit;
    EXPECT_EQ(sanitizeDiagnosticSnapshot(text, kNow), c.kept ? native : "") << c.name;
  }
}

class ExportTest : public ::testing::Test {
 protected:
  // Exporting gives nothing while persistence is off, so the fixture turns it on for the tests
  // that expect a file.
  ExportTest() { recorder.setPersistenceEnabled(true); }

  testing::TempFolder temp;
  Diagnostics recorder;
  // Must stay above preview, which is built from it: members are initialised in the order they are
  // declared.
  const std::string record = recordAt(kNow - 1h);
  const std::string preview = "private note\n" + record + "\n" + nativeLine(kNow);
};

TEST_F(ExportTest, WritesTheSanitizedPreviewToANewFileInDownloads) {
  // Neither folder on this path exists yet, so the export has to create both.
  const fs::path downloads = temp.path() / "Downloads" / "not yet there";
  const std::optional<QString> path =
      exportDiagnosticSnapshot(recorder, preview,
                               {QString::fromStdU16String(downloads.u16string()),
                                QString::fromStdU16String((temp.path() / "Documents").u16string())},
                               kNow);
  ASSERT_TRUE(path);
  const fs::path file(path->toStdU16String());
  EXPECT_EQ(file.parent_path(), downloads);
  EXPECT_TRUE(std::regex_match(file.filename().string(),
                               std::regex("orvantis-diagnostics-[0-9a-f]{24}\\.txt")))
      << file.filename();
  // The private note is gone although the caller passed the raw preview: the export sanitizes by
  // itself.
  EXPECT_EQ(fileText(file), record + "\n" + nativeLine(kNow));
  EXPECT_FALSE(fs::exists(temp.path() / "Documents"));
}

TEST_F(ExportTest, EveryExportGetsItsOwnFile) {
  const ExportFolders folders{QString::fromStdU16String(temp.path().u16string()), {}};
  // Recorder, text, folders and moment are the same in both calls, so only the random-looking part
  // of the name can differ. Two failed exports would compare equal and fail the test.
  EXPECT_NE(exportDiagnosticSnapshot(recorder, preview, folders, kNow),
            exportDiagnosticSnapshot(recorder, preview, folders, kNow));
}

TEST_F(ExportTest, GoesToDocumentsWithoutADownloadsFolder) {
  const fs::path documents = temp.path() / "Documents";
  const std::optional<QString> path = exportDiagnosticSnapshot(
      recorder, preview, {{}, QString::fromStdU16String(documents.u16string())}, kNow);
  ASSERT_TRUE(path);
  EXPECT_EQ(fs::path(path->toStdU16String()).parent_path(), documents);
}

TEST_F(ExportTest, WritesNothingWhileWorkingInMemoryOnly) {
  recorder.setPersistenceEnabled(false);
  const fs::path downloads = temp.path() / "Downloads";
  EXPECT_EQ(exportDiagnosticSnapshot(recorder, preview,
                                     {QString::fromStdU16String(downloads.u16string()), {}}, kNow),
            std::nullopt);
  // The refusal comes before any folder is created.
  EXPECT_FALSE(fs::exists(downloads));
}

}  // namespace
}  // namespace orvantis

/*
 * Checks where the native log folder is looked for and when its lines join a snapshot. Both tests
 * steer nativeLogFolder through environment variables, which ScopedVariable puts back afterwards,
 * so the developer's own settings neither affect the result nor get lost. The snapshot test then
 * places a log file in the folder that the variable leads to.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics_store/native_diagnostics.h"
#include "app/core/diagnostics_store/native_log_folder.h"
#include "tests/app/core/diagnostics_store/store_test_support.h"

namespace orvantis {
namespace {

using testing::ScopedVariable;

TEST(NativeLogFolder, FollowsTheXdgStateFolderLikeThePlugin) {
  struct Case {
    std::optional<std::string> state;
    std::optional<std::string> home;
    std::optional<std::string> folder;
  };
  // An empty or relative XDG_STATE_HOME counts as unset and falls back to .local/state under HOME.
  // If HOME is missing or relative too, there is no folder at all.
  const std::vector<Case> cases{
      {"/state", "/home/alice", "/state/orvantis/native-diagnostics"},
      {std::nullopt, "/home/alice", "/home/alice/.local/state/orvantis/native-diagnostics"},
      {"", "/home/alice", "/home/alice/.local/state/orvantis/native-diagnostics"},
      {"relative/state", "/home/alice", "/home/alice/.local/state/orvantis/native-diagnostics"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "relative/home", std::nullopt},
  };
  for (const Case& c : cases) {
    // Both holders live for one round of the loop, so each case starts from the original
    // environment.
    const ScopedVariable state("XDG_STATE_HOME", c.state);
    const ScopedVariable home("HOME", c.home);
    const std::optional<std::filesystem::path> folder = nativeLogFolder();
    ASSERT_EQ(folder.has_value(), c.folder.has_value())
        << c.state.value_or("-") << c.home.value_or("-");
    if (folder) {
      EXPECT_EQ(folder->string(), *c.folder);
    }
  }
}

TEST(NativeDiagnosticSnapshot, ReadsThePluginsFolderOnlyWhenPersisting) {
  testing::TempFolder temp;
  const ScopedVariable state("XDG_STATE_HOME", temp.path().string());
  const std::string line = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              testing::kNow.time_since_epoch())
                                              .count()) +
                           " 1 source=native phase=stop event=stopped";
  testing::writeFile(temp.path() / "orvantis" / "native-diagnostics" / "native-0.log", line + '\n');

  Diagnostics recorder;
  // The accepted line is already on disk here, so the empty result comes from persistence being
  // off and not from a missing file.
  EXPECT_TRUE(nativeDiagnosticSnapshot(recorder, testing::kNow).empty());
  recorder.setPersistenceEnabled(true);
  EXPECT_EQ(nativeDiagnosticSnapshot(recorder, testing::kNow), std::vector<std::string>{line});
}

}  // namespace
}  // namespace orvantis

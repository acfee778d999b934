/*
 * Tests how stored program paths are brought to one form and reduced to those that exist.
 * Normalising trims the path and turns backslashes into slashes but keeps the letter case, or
 * gives no value. The list function treats spellings differing only in case or slashes as one
 * group and asks a predicate from the caller, here a lambda, so no real file is touched.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/vpn_config/windows_executable.h"

namespace orvantis::vpn {
namespace {

TEST(NormalizeWindowsExecutable, AcceptsOnlyDrivePathsToAnExe) {
  const struct {
    // A std::string, because the last row has a NUL inside: with its length of 14 given, the
    // ".exe" after the NUL still reaches the function.
    std::string path;
    std::optional<std::string> expected;
  } rows[] = {
      {"  C:\\Program Files\\App\\app.exe\t", "C:/Program Files/App/app.exe"},
      {"d:/Games/GAME.EXE", "d:/Games/GAME.EXE"},
      {"C:/a.exe", "C:/a.exe"},
      {"C://x//y.exe", "C://x//y.exe"},
      {"C:/dir/.hidden/app.exe", "C:/dir/.hidden/app.exe"},
      {"", std::nullopt},
      {"app.exe", std::nullopt},
      {"/usr/bin/app.exe", std::nullopt},
      {"\\\\server\\share\\app.exe", std::nullopt},
      {"1:/app.exe", std::nullopt},
      {"C:app.exe", std::nullopt},
      {"C:/.exe", std::nullopt},
      {"C:/dir/.exe", std::nullopt},
      {"C:/dir/.EXE", std::nullopt},
      {"C:/dir/app.exe.txt", std::nullopt},
      {"C:/dir/app", std::nullopt},
      {"C:/dir/./app.exe", std::nullopt},
      {"C:\\dir\\..\\app.exe", std::nullopt},
      {"C:/../app.exe", std::nullopt},
      {std::string("C:/dir/a\0b.exe", 14), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(normalizeWindowsExecutable(row.path), row.expected);
  }
}

TEST(EffectiveWindowsExecutablePaths, KeepsTheFirstOfEachGroupThatExists) {
  std::vector<std::string> asked;
  const auto exists = [&](const std::string& path) {
    // Recorded before the throw, so that the path on X: appears among those asked. The throw
    // counts as "does not exist" and does not stop the later D: entry.
    asked.push_back(path);
    if (path.starts_with("X:")) throw std::runtime_error("drive gone");
    return path.find("missing") == std::string::npos;
  };
  // Seven entries, four questions, two results: the Game.exe spellings form one group, and "not a
  // path" is dropped unasked.
  const std::vector<std::string> stored = {
      " C:\\Apps\\Game.exe ", "c:/apps/GAME.EXE", "C:/Apps/missing.exe", "X:/Apps/Tool.exe",
      "not a path",           "D:/Chat.exe",      "C:/Apps/Game.exe",
  };
  EXPECT_EQ(effectiveWindowsExecutablePaths(stored, exists),
            (std::vector<std::string>{"C:/Apps/Game.exe", "D:/Chat.exe"}));
  // Each group is tested once, by the trimmed original the file system knows.
  EXPECT_EQ(asked, (std::vector<std::string>{"C:\\Apps\\Game.exe", "C:/Apps/missing.exe", "X:/Apps/Tool.exe",
                                             "D:/Chat.exe"}));
}

TEST(EffectiveWindowsExecutablePaths, AMissingFirstOfAGroupHidesItsLaterSpellings) {
  // The second spelling would pass this predicate if asked, so an empty result proves there is no
  // fallback to it.
  const auto exists = [](const std::string& path) { return path != "C:/Apps/App.exe"; };
  EXPECT_TRUE(effectiveWindowsExecutablePaths({"C:/Apps/App.exe", "c:\\apps\\app.exe"}, exists).empty());
}

}  // namespace
}  // namespace orvantis::vpn

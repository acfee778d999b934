// The folder for the core's configuration files: made private, and refused
// whenever someone else could read it or swap it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "plugin/platform/files.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/system/scoped_environment.h"

namespace orvantis {
namespace {

using native_diagnostics::testing::TempFolder;
using platform::FolderCheck;
using testing::ScopedVariable;

// Uses lstat so that a symbolic link is described itself and not its target. The mask drops the
// file type and keeps the permission, set-id and sticky bits.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(PrivateFolderTest, AMissingFolderIsMadeForTheUserAlone) {
  const TempFolder runtime;
  const ScopedVariable variable("XDG_RUNTIME_DIR", runtime.path.string());
  // With a mask of 0 the system removes no permission bits, so the 0700 expected below must come
  // from the code that makes the folder. The call returns the old mask.
  const mode_t previousMask = umask(0);  // the folder must not depend on a lax umask

  const platform::PrivateFolder folder = platform::OpenPrivateFolder("cores");
  // The mask belongs to the whole process, so it is put back before any check can fail.
  umask(previousMask);
  EXPECT_EQ(folder.check, FolderCheck::kPrivate);
  EXPECT_EQ(folder.path, runtime.path / "cores");
  EXPECT_EQ(ModeOf(folder.path), 0700u);
  EXPECT_EQ(platform::OpenPrivateFolder("cores").check, FolderCheck::kPrivate) << "found again";
}

TEST(PrivateFolderTest, WithoutARuntimeFolderEachUserHasOneOfTheirOwnInTheTemporaryFolder) {
  const TempFolder temp;
  // With nullopt the variable is unset, which sends the lookup on to TMPDIR. There the name ends
  // in the user id, for example cores-1000, so that users sharing the folder don't collide.
  const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedVariable tmpdir("TMPDIR", temp.path.string());

  const platform::PrivateFolder folder = platform::OpenPrivateFolder("cores");
  EXPECT_EQ(folder.check, FolderCheck::kPrivate);
  EXPECT_EQ(folder.path, temp.path / ("cores-" + std::to_string(geteuid())));
  EXPECT_EQ(ModeOf(folder.path), 0700u);
}

TEST(PrivateFolderTest, AFolderOthersCouldReachOrSwapIsRefusedAndLeftAsItIs) {
  struct Planted {
    const char* what;
    std::function<void(const std::filesystem::path&)> plant;
    FolderCheck expected;
  };
  // Lives outside the loop, so the link's target still exists while the link is checked.
  const TempFolder elsewhere;
  const auto folderWithMode = [](mode_t mode) {
    // Captures the mode by value, because the outer parameter is gone when the returned function
    // runs.
    return [mode](const std::filesystem::path& path) {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
      // The mode given to mkdir is reduced by the umask, but chmod sets it exactly, so the wanted
      // bits are sure to be there.
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
    };
  };
  // One stray bit is enough, as 0701 shows: others can't list that folder but could reach files in
  // it whose names they know.
  const Planted cases[] = {
      {"readable by the group", folderWithMode(0750), FolderCheck::kOpenToOthers},
      {"writable by the group", folderWithMode(0720), FolderCheck::kOpenToOthers},
      {"open to everyone", folderWithMode(0777), FolderCheck::kOpenToOthers},
      {"searchable by others", folderWithMode(0701), FolderCheck::kOpenToOthers},
      {"a link to a private folder",
       [&](const std::filesystem::path& path) {
         // The target is private itself, so the refusal can only be due to the link.
         std::filesystem::create_directory(elsewhere.path / "target");
         chmod((elsewhere.path / "target").c_str(), 0700);
         std::filesystem::create_directory_symlink(elsewhere.path / "target", path);
       },
       FolderCheck::kSymlink},
      {"a dangling link",
       [&](const std::filesystem::path& path) {
         std::filesystem::create_directory_symlink(elsewhere.path / "nowhere", path);
       },
       FolderCheck::kSymlink},
      {"a file", [](const std::filesystem::path& path) { std::ofstream(path) << "x"; },
       FolderCheck::kNotAFolder},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps the planted entries from meeting each other.
    const TempFolder runtime;
    const ScopedVariable variable("XDG_RUNTIME_DIR", runtime.path.string());
    const std::filesystem::path path = runtime.path / "cores";
    c.plant(path);
    // Recorded before the call and compared afterwards: a refused entry must not be repaired by
    // changing its permissions.
    const mode_t planted = ModeOf(path);

    const platform::PrivateFolder folder = platform::OpenPrivateFolder("cores");
    EXPECT_EQ(folder.check, c.expected);
    EXPECT_EQ(folder.path, path);
    EXPECT_EQ(ModeOf(path), planted);
  }
}

TEST(PrivateFolderTest, AFolderOfAnotherUserIsRefused) {
  // Changing a folder's owner needs privileges, so under an ordinary user the test is skipped and
  // does not fail.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const TempFolder runtime;
  const ScopedVariable variable("XDG_RUNTIME_DIR", runtime.path.string());
  const std::filesystem::path path = runtime.path / "cores";
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  // The mode stays at 0700, which leaves the owner as the one thing that can be wrong.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);

  EXPECT_EQ(platform::OpenPrivateFolder("cores").check, FolderCheck::kForeignOwner);
}

}  // namespace
}  // namespace orvantis

// Windows: while the installer is held, nobody can rewrite, replace or
// delete it, and its detached start gets exactly the silent-install arguments.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/core/installer_hand_over/detached_installer.h"
#include "app/core/installer_hand_over/held_installer.h"

namespace orvantis::installer {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HeldInstallerWinTest, AHeldInstallerCannotBeChanged) {
  const fs::path folder = freshFolder("orvantis-held-lock");
  const fs::path file = folder / "setup.exe";
  std::ofstream(file, std::ios::binary) << "abc";
  {
    const auto held = HeldInstaller::open(file, 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    ASSERT_TRUE(held);
    const HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing while held";
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_FALSE(DeleteFileW(file.c_str())) << "deleted while held";
    EXPECT_FALSE(MoveFileExW(file.c_str(), (folder / "moved.exe").c_str(), 0)) << "renamed while held";
  }
  EXPECT_TRUE(DeleteFileW(file.c_str())) << "still locked after the hold ended";
  fs::remove_all(folder);
}

// The stand-in installer writes its command line to "<its path>.args".
TEST(DetachedInstallerWinTest, TheInstallerStartsWithTheSilentArguments) {
  const fs::path folder = freshFolder("orvantis-held-start");
  const fs::path installer = folder / "setup.exe";
  fs::copy_file(ORVANTIS_STANDIN_INSTALLER, installer);
  const auto held = HeldInstaller::open(installer, static_cast<std::int64_t>(fs::file_size(installer)),
                                        readAll(ORVANTIS_STANDIN_INSTALLER_SHA256));
  ASSERT_TRUE(held);

  std::string error;
  ASSERT_TRUE(startDetachedInstaller(*held, &error)) << error;
  const fs::path record = folder / "setup.exe.args";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::exists(record)) << "the installer did not start";
  std::string expected = installer.string();
  expected.insert(0, 1, '"').append("\" /SILENT /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS");
  EXPECT_EQ(readAll(record), expected);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace orvantis::installer

// Linux: a link put where the installer was is not followed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/installer_hand_over/held_installer.h"

namespace orvantis::installer {
namespace {

namespace fs = std::filesystem;

TEST(HeldInstallerPosixTest, ALinkToTheVerifiedFileIsRefused) {
  const fs::path folder = fs::temp_directory_path() / "orvantis-held-link";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "real.deb", std::ios::binary) << "abc";
  fs::create_symlink(folder / "real.deb", folder / "setup.deb");
  const char* abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_TRUE(HeldInstaller::open(folder / "real.deb", 3, abc));
  EXPECT_FALSE(HeldInstaller::open(folder / "setup.deb", 3, abc));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orvantis::installer

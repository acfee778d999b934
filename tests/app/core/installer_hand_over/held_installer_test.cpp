// The installer is held only when it is exactly the verified file, and on
// Windows nobody can change it while it is held.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/installer_hand_over/held_installer.h"

namespace orvantis::installer {
namespace {

namespace fs = std::filesystem;

// SHA-256 of "abc" (FIPS 180-2, appendix B.1).
constexpr char kAbcHash[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class HeldInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("orvantis-held-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    file_ = folder_ / "setup.exe";
    std::ofstream(file_, std::ios::binary) << "abc";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
  fs::path file_;
};

TEST_F(HeldInstallerTest, TheVerifiedFileIsHeld) {
  const auto held = HeldInstaller::open(file_, 3, kAbcHash);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->path(), file_);
}

TEST_F(HeldInstallerTest, AnythingButTheVerifiedFileIsRefused) {
  struct Case {
    const char* what;
    fs::path path;
    std::int64_t size;
    std::string sha256;
  };
  const Case cases[] = {
      {"one byte more announced", file_, 4, kAbcHash},
      {"one byte less announced", file_, 2, kAbcHash},
      {"another hash", file_, 3, std::string(64, '0')},
      {"the hash in capitals", file_, 3, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"a relative path", fs::path("setup.exe"), 3, kAbcHash},
      {"a missing file", folder_ / "other.exe", 3, kAbcHash},
      {"a folder", folder_, 3, kAbcHash},
  };
  for (const Case& refused : cases) {
    EXPECT_FALSE(HeldInstaller::open(refused.path, refused.size, refused.sha256)) << refused.what;
  }
}

TEST(HexOfTest, WritesLowerCaseDigitsInOrder) {
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hexOf(bytes, sizeof bytes), "000fa0ff");
}

}  // namespace
}  // namespace orvantis::installer

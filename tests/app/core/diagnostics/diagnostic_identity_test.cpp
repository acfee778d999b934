/*
 * Checks which version, build and platform texts may go into a record, and that an unfit version
 * or build becomes "unknown" as a whole and is not trimmed or repaired.
 */
#include "app/core/diagnostics/diagnostic_identity.h"

#include <gtest/gtest.h>

namespace orvantis {
namespace {

TEST(DiagnosticIdentity, Versions) {
  for (const char* version : {"unknown", "1.2.3", "0.0.0", "1234.5678.9012", "1.2.3-alpha",
                              "1.2.3-beta.4", "1.2.3-rc", "1.2.3-preview.123456"}) {
    EXPECT_TRUE(isSafeVersion(version)) << version;
    EXPECT_EQ(safeVersion(version), version);
  }
  // The lengths sit one past the longest accepted ones: seven digits after beta where six pass
  // above, five in a version part where four pass.
  for (const char* version :
       {"", "Unknown", "1.2", "1.2.3 beta", "1.2.3-beta.", "1.2.3-gamma", "1.2.3-BETA",
        "1.2.3-beta.1234567", "12345.1.1", "1.2.3.4", "v1.2.3", "1.2.3-alice"}) {
    EXPECT_FALSE(isSafeVersion(version)) << version;
    EXPECT_EQ(safeVersion(version), "unknown");
  }
}

TEST(DiagnosticIdentity, Builds) {
  for (const char* build : {"unknown", "0", "42", "1234567890"}) {
    EXPECT_TRUE(isSafeBuild(build)) << build;
    EXPECT_EQ(safeBuild(build), build);
  }
  // Ten digits pass above and eleven fail here.
  for (const char* build : {"", "12345678901", "12a", "-1", " 1", "1.0"}) {
    EXPECT_FALSE(isSafeBuild(build)) << build;
    EXPECT_EQ(safeBuild(build), "unknown");
  }
}

TEST(DiagnosticIdentity, Platforms) {
  for (const char* platform : {"unknown", "windows", "android", "ios", "macos", "linux"}) {
    EXPECT_TRUE(isSafePlatform(platform)) << platform;
  }
  for (const char* platform : {"", "Windows", "win32", "alice-pc"}) {
    EXPECT_FALSE(isSafePlatform(platform)) << platform;
  }
  // Whatever system the test is built on, the name the program gives it must pass the program's
  // own check.
  EXPECT_TRUE(isSafePlatform(buildPlatform()));
}

}  // namespace
}  // namespace orvantis

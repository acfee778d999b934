#include "app/core/platform/platform_services.h"

#include "app/core/platform/os_release.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace orvantis::platform {
namespace {

TEST(PlatformServices, ReportThePackageAndTheDevice) {
  const PackageInfo package = packageInfo();
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)")).match(package.version).hasMatch())
      << package.version.toStdString();
  EXPECT_FALSE(package.buildNumber.isEmpty());
  const DeviceInfo device = deviceInfo();
  EXPECT_FALSE(device.productName.isEmpty());
  EXPECT_FALSE(device.computerName.isEmpty());
  EXPECT_EQ(device.platformName, QStringLiteral("Linux"));
  const Folders folders = standardFolders();
  EXPECT_FALSE(folders.temporary.isEmpty());
  EXPECT_FALSE(folders.applicationSupport.isEmpty());
}

// `PRETTY_NAME` wins and leaves the display version empty, even when `VERSION_ID` is there: the
// Debian row gives no "12". Without it, `NAME` and `VERSION_ID` fill the two fields, as with
// Fedora and "40". Keys must match whole, so `XPRETTY_NAME` is passed over, and quotes and
// backslash escapes are removed.
TEST(PlatformServices, NameTheDistributionTheWayPeopleDo) {
  const struct {
    const char* osRelease;
    const char* productName;
    const char* displayVersion;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
       "Debian GNU/Linux 12 (bookworm)", ""},
      {"NAME=Fedora\nVERSION_ID=40\n", "Fedora", "40"},
      {"NAME='Arch Linux'\nBUILD_ID=rolling\n", "Arch Linux", ""},
      {"  PRETTY_NAME=\"Say \\\"hi\\\" \\$x\"  \n", "Say \"hi\" $x", ""},
      {"XPRETTY_NAME=wrong\nNAME=Right\n", "Right", ""},
      {"", "", ""},
  };
  for (const auto& testCase : cases) {
    const DeviceInfo device = distributionOf(QByteArray(testCase.osRelease));
    EXPECT_EQ(device.productName, QString::fromUtf8(testCase.productName)) << testCase.osRelease;
    EXPECT_EQ(device.displayVersion, QString::fromUtf8(testCase.displayVersion)) << testCase.osRelease;
  }
  EXPECT_EQ(releaseFileValue("PRETTY_HOSTNAME=\"Anna’s laptop\"\n", "PRETTY_HOSTNAME"), QStringLiteral("Anna’s laptop"));
}

}  // namespace
}  // namespace orvantis::platform

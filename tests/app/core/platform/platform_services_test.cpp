#include "app/core/platform/platform_services.h"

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
  const Folders folders = standardFolders();
  EXPECT_FALSE(folders.temporary.isEmpty());
  EXPECT_FALSE(folders.applicationSupport.isEmpty());
}

}  // namespace
}  // namespace orvantis::platform

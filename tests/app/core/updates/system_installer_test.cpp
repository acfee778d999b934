// Linux: the package manager gets exactly the verified package, by absolute
// path, and a refusal or a changed file is a failure. A recording stand-in
// takes pkexec's place.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/core/foundation/text_digest.h"
#include "app/core/updates/system_installer.h"
#include "tests/app/core/api/settle.h"

namespace orvantis::updates {
namespace {

class SystemInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    package_ = folder_.filePath(QStringLiteral("setup.deb"));
    QFile file(package_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kBytes);
    record_ = folder_.filePath(QStringLiteral("pkexec.record"));
  }

  // A pkexec that writes its arguments, one per line, and the hash of the
  // package it was handed, then exits with `exitCode`.
  PackageManager recordingPackageManager(int exitCode) {
    const QString script = folder_.filePath(QStringLiteral("pkexec"));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nsha256sum \"$4\" | cut -d' ' -f1 >> '%1'\n"
                              "exit %2\n")
                   .arg(record_)
                   .arg(exitCode)
                   .toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {.pkexec = script, .aptGet = QStringLiteral("/usr/bin/apt-get")};
  }

  QStringList recorded() const {
    QFile file(record_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  static inline const QByteArray kBytes = QByteArrayLiteral("a package of the next version");
  QTemporaryDir folder_;
  QString package_;
  QString record_;
};

TEST_F(SystemInstallerTest, ThePackageManagerInstallsTheVerifiedPackage) {
  testing::settle(handOverInstaller(package_, sha256Hex(kBytes), kBytes.size(), recordingPackageManager(0)));
  EXPECT_EQ(recorded(), (QStringList{QStringLiteral("/usr/bin/apt-get"), QStringLiteral("install"),
                                     QStringLiteral("-y"), package_, sha256Hex(kBytes)}));
}

TEST_F(SystemInstallerTest, APackageManagerThatRefusesFailsTheUpdate) {
  // 126: the person dismissed the password prompt.
  EXPECT_THROW(
      testing::settle(handOverInstaller(package_, sha256Hex(kBytes), kBytes.size(), recordingPackageManager(126))),
      std::runtime_error);
  EXPECT_EQ(recorded().size(), 5);
}

TEST_F(SystemInstallerTest, AFileChangedAfterItsDownloadNeverReachesThePackageManager) {
  QFile file(package_);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("!");
  file.close();
  const PackageManager packageManager = recordingPackageManager(0);
  EXPECT_THROW(testing::settle(handOverInstaller(package_, sha256Hex(kBytes), kBytes.size(), packageManager)),
               std::runtime_error);
  EXPECT_THROW(testing::settle(handOverInstaller(package_, sha256Hex(kBytes + "!"), kBytes.size(), packageManager)),
               std::runtime_error);
  EXPECT_TRUE(recorded().isEmpty());
}

}  // namespace
}  // namespace orvantis::updates

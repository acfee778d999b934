// Attempt folders are fresh, private and never reused; what a killed run
// left is swept an hour later, and nothing else.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

#include "app/core/updates/update_attempt_folder.h"

namespace orvantis::updates {
namespace {

TEST(UpdateAttemptFolderTest, EachAttemptGetsAFreshFolderOnlyItsUserCanOpen) {
  QTemporaryDir temporary;
  const QString first = createAttemptFolder(temporary.path());
  const QString second = createAttemptFolder(temporary.path());
  EXPECT_NE(first, second);
  // The pattern is anchored at both ends: the fixed prefix, then exactly 24 lowercase hex digits.
  EXPECT_TRUE(
      QFileInfo(first).fileName().contains(QRegularExpression(QStringLiteral("^orvantis-update-[0-9a-f]{24}$"))));
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &status), 0);
  // The mask drops the file type bits and keeps the permissions. 0700 gives group and others no
  // access at all.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(UpdateAttemptFolderTest, AMissingTemporaryDirectoryIsAnError) {
  QTemporaryDir temporary;
  // The parent directory is not created on the way; its absence is reported as an exception.
  EXPECT_THROW(createAttemptFolder(temporary.filePath(QStringLiteral("missing"))), std::runtime_error);
}

TEST(UpdateAttemptFolderTest, OnlyAttemptFoldersOlderThanAnHourAreSwept) {
  QTemporaryDir temporary;
  const QString old = createAttemptFolder(temporary.path());
  // Gives the old folder some content, since the sweep has to remove folders that are not empty.
  QFile(QDir(old).filePath(QStringLiteral("setup.exe.partial"))).open(QIODevice::WriteOnly);
  const QString recent = createAttemptFolder(temporary.path());
  QDir(temporary.path()).mkdir(QStringLiteral("someone-elses"));
  const QString elsewhere = temporary.filePath(QStringLiteral("elsewhere"));
  QDir().mkdir(elsewhere);
  // A link that carries the prefix but leads elsewhere. It must not be counted as an attempt, and
  // its target must survive.
  QFile::link(elsewhere, temporary.filePath(QStringLiteral("orvantis-update-link")));

  // Seen from 61 minutes after the old one was made, the recent one 30 minutes old.
  const QDateTime now = QFileInfo(old).lastModified().addSecs(61 * 60);
  struct utimbuf halfHour {};
  // Sets the folder's time to 30 minutes before the simulated now, which is about 31 minutes ahead
  // of the real clock.
  halfHour.modtime = halfHour.actime = now.addSecs(-30 * 60).toSecsSinceEpoch();
  ::utime(QFile::encodeName(recent).constData(), &halfHour);

  // Seen from that moment the other directories are over an hour old as well, so age alone does
  // not get a folder swept.
  EXPECT_EQ(sweepLeftoverAttempts(temporary.path(), now), 1);
  EXPECT_FALSE(QFileInfo::exists(old));
  EXPECT_TRUE(QFileInfo::exists(recent));
  EXPECT_TRUE(QFileInfo::exists(temporary.filePath(QStringLiteral("someone-elses"))));
  EXPECT_TRUE(QFileInfo::exists(elsewhere));
}

}  // namespace
}  // namespace orvantis::updates

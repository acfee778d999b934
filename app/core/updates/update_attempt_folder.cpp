/*
 * Makes, removes and sweeps the folders that installer downloads live in. All three rest on the
 * shared name prefix: creation adds a random part to it, and the sweep finds old folders by it.
 */
#include "app/core/updates/update_attempt_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <stdexcept>

namespace orvantis::updates {
namespace {

QString attemptIdentifier() {
  // 12 random bytes become 24 hex digits.
  QByteArray bytes(12, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return QString::fromLatin1(bytes.toHex());
}

}  // namespace

QString createAttemptFolder(const QString& temporaryDirectory) {
  const QString folder =
      QDir(temporaryDirectory).absoluteFilePath(QLatin1String(kAttemptFolderPrefix) + attemptIdentifier());
  // Fails when the name exists (never reuse what someone else made) or the
  // parent is missing; on Windows the permissions become an owner-only ACL.
  if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    throw std::runtime_error("the update folder could not be created");
  }
  return folder;
}

void removeAttemptFolder(const QString& folder) {
  // QDir takes an empty path as the current directory, which must not be deleted.
  if (!folder.isEmpty()) QDir(folder).removeRecursively();
}

int sweepLeftoverAttempts(const QString& temporaryDirectory, const QDateTime& now, std::chrono::seconds age) {
  const QDateTime cutoff = now.addSecs(-age.count());
  int removed = 0;
  const QFileInfoList entries = QDir(temporaryDirectory)
                                    .entryInfoList({QLatin1String(kAttemptFolderPrefix) + QLatin1Char('*')},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& entry : entries) {
    // With an age of one hour at 12:00, a folder changed at 11:00 stays and one from 10:59 goes.
    // Recent folders may belong to a download still running.
    if (entry.isSymLink() || entry.lastModified() >= cutoff) continue;
    // A folder that could only be partly deleted is not counted.
    if (QDir(entry.absoluteFilePath()).removeRecursively()) ++removed;
  }
  return removed;
}

}  // namespace orvantis::updates

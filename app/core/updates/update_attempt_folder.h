#pragma once
// Each installer download gets a folder of its own directly inside the
// temporary directory, "orvantis-update-" + 24 random hex digits, created
// exclusively and open to this user only: no other account can place or swap
// a file in it between the hash check and the installer's start.

#include <QDateTime>
#include <QString>

#include <chrono>

namespace orvantis::updates {

inline constexpr char kAttemptFolderPrefix[] = "orvantis-update-";

// The new folder's absolute path; throws std::runtime_error when it cannot
// be created (the temporary directory missing, or the name taken).
QString createAttemptFolder(const QString& temporaryDirectory);

// Deletes the folder and everything in it; file-system errors are ignored.
void removeAttemptFolder(const QString& folder);

// Deletes the attempt folders a run that crashed or was killed left behind,
// those last changed more than `age` before `now`; symbolic links are left
// alone. Returns how many went.
int sweepLeftoverAttempts(const QString& temporaryDirectory, const QDateTime& now,
                          std::chrono::seconds age = std::chrono::hours(1));

// The downloaded and verified installer and the folder that holds it.
struct UpdateArtifact {
  QString file;
  QString folder;

  void cleanup() const { removeAttemptFolder(folder); }
};

}  // namespace orvantis::updates

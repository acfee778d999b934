#pragma once
// Hands a verified installer to the system, after checking its size and
// SHA-256 once more through the handle held until it has started.
//   Windows: the installer starts detached with its silent-install arguments
//   and replaces the program after it has quit.
//   Linux: the package goes to the package manager with rights
//   (`pkexec apt-get install -y <absolute path>`); the call returns once the
//   new version is installed.

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace orvantis::updates {

// The system tools by absolute path (Linux). Tests put recording stand-ins here.
struct PackageManager {
  QString pkexec = QStringLiteral("/usr/bin/pkexec");
  QString aptGet = QStringLiteral("/usr/bin/apt-get");
  // Long enough for a person to answer the password prompt.
  std::chrono::milliseconds limit{std::chrono::minutes(10)};
};

// Throws std::runtime_error when the file is not the verified one or could
// not be handed over (on Linux also when the package manager failed).
QCoro::Task<> handOverInstaller(QString file, QString sha256, qint64 size, PackageManager packageManager = {});

// Which entry of the manifest this system installs.
enum class UpdatePlatform { windows, linuxPackage };
extern const UpdatePlatform kThisSystemsPlatform;

// Windows: the installer runs on from its file after the hand-over, replaces
// the program once it has quit and starts the new version itself. Linux: the
// package is installed when the hand-over returns, and the program starts the
// new version after it has quit.
extern const bool kInstallerOutlivesProgram;

}  // namespace orvantis::updates

#include <QCoroProcess>
#include <QProcess>

#include <stdexcept>

#include "app/core/installer_hand_over/held_installer.h"
#include "app/core/updates/system_installer.h"

namespace orvantis::updates {

const UpdatePlatform kThisSystemsPlatform = UpdatePlatform::linuxPackage;
const bool kInstallerOutlivesProgram = false;

QCoro::Task<> handOverInstaller(QString file, QString sha256, qint64 size, PackageManager packageManager) {
  const std::optional<installer::HeldInstaller> held =
      installer::HeldInstaller::open(file.toStdString(), size, sha256.toStdString());
  if (!held) throw std::runtime_error("the update package is not the verified one");

  QProcess process;
  process.setProgram(packageManager.pkexec);
  // apt-get takes a local package only by a path with a slash; the path is
  // absolute, so it cannot be read as an option either.
  process.setArguments({packageManager.aptGet, QStringLiteral("install"), QStringLiteral("-y"),
                        QString::fromStdString(held->path().string())});
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  auto waits = qCoro(process);  // named: gcc 12 ends awaited temporaries too early
  if (!co_await waits.waitForStarted(std::chrono::seconds(10))) {
    throw std::runtime_error("the package manager could not be started");
  }
  if (!co_await waits.waitForFinished(packageManager.limit)) {
    process.kill();
    co_await waits.waitForFinished(std::chrono::seconds(5));
    throw std::runtime_error("the package manager did not finish in time");
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    throw std::runtime_error("the package manager refused the update (exit " + std::to_string(process.exitCode()) +
                             ")");
  }
}

}  // namespace orvantis::updates

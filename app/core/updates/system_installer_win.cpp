/*
 * Opens the installer against its expected size and hash and starts it detached while `held` still
 * exists, so the checked handle spans the start.
 */
#include <stdexcept>
#include <string>

#include "app/core/installer_hand_over/detached_installer.h"
#include "app/core/installer_hand_over/held_installer.h"
#include "app/core/updates/system_installer.h"

namespace orvantis::updates {

const UpdatePlatform kThisSystemsPlatform = UpdatePlatform::windows;
const bool kInstallerOutlivesProgram = true;

QCoro::Task<> handOverInstaller(QString file, QString sha256, qint64 size, PackageManager) {
  const std::optional<installer::HeldInstaller> held =
      installer::HeldInstaller::open(file.toStdWString(), size, sha256.toStdString());
  if (!held) throw std::runtime_error("the installer is not the verified one");
  std::string error;
  if (!installer::startDetachedInstaller(*held, &error)) throw std::runtime_error(error);
  // Nothing is awaited; this makes the function a coroutine, so its errors travel through the
  // task.
  co_return;
}

}  // namespace orvantis::updates

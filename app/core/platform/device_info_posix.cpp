// The device on Linux: the distribution from os-release, the computer's
// pretty name from machine-info when one was given, else its host name.

#include <QFile>
#include <QSysInfo>

#include "app/core/platform/os_release.h"
#include "app/core/platform/platform_services.h"

namespace orvantis::platform {
namespace {

QByteArray firstReadable(std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    QFile file(QString::fromLatin1(path));
    if (file.open(QIODevice::ReadOnly)) return file.readAll();
  }
  return {};
}

}  // namespace

DeviceInfo deviceInfo() {
  DeviceInfo device = distributionOf(firstReadable({"/etc/os-release", "/usr/lib/os-release"}));
  device.computerName = releaseFileValue(firstReadable({"/etc/machine-info"}), "PRETTY_HOSTNAME");
  if (device.computerName.isEmpty()) device.computerName = QSysInfo::machineHostName();
  const QString kernel = QSysInfo::kernelType();
  device.platformName = kernel.left(1).toUpper() + kernel.mid(1);
  return device;
}

}  // namespace orvantis::platform

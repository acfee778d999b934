#pragma once
// The few facts and services of the system the controllers need, behind one
// narrow interface each so tests can put their own in place. Every
// implementation here is the Qt-backed one the program uses.

#include <QString>

namespace orvantis::platform {

struct Folders {
  QString applicationSupport;  // the program's own data
  QString temporary;
  QString downloads;
  QString documents;
};

struct PackageInfo {
  QString version;      // e.g. "0.1.0"
  QString buildNumber;  // e.g. "1"
};

struct DeviceInfo {
  QString productName;     // the operating system's name ("Windows 11 Pro", "Debian GNU/Linux 12 (bookworm)")
  QString displayVersion;  // its version as people know it ("23H2"); empty when the name says it
  QString computerName;    // as its owner named it, any script
  QString platformName;    // the platform as the service knows it: "Windows", "Linux"
};

Folders standardFolders();
PackageInfo packageInfo();
// One implementation per system (device_info_windows.cpp, device_info_posix.cpp).
DeviceInfo deviceInfo();

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const QString& text) = 0;
  virtual QString text() const = 0;
};

// The system clipboard; needs a running QGuiApplication.
Clipboard& systemClipboard();

}  // namespace orvantis::platform

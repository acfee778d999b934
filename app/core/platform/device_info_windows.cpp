// The device on Windows: the product name and display version the system
// shows ("Windows 11 Pro", "23H2") and the computer's name as its owner gave it.

#include <windows.h>

#include <QSettings>
#include <array>

#include "app/core/platform/platform_services.h"

namespace orvantis::platform {
namespace {

constexpr int kFirstWindows11Build = 22000;

// The DNS host name as typed, Unicode kept (the NetBIOS name is upper-cased
// and cut to 15 characters).
QString computerName() {
  std::array<wchar_t, 256> name{};
  DWORD length = static_cast<DWORD>(name.size());
  if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &length)) return {};
  return QString::fromWCharArray(name.data(), static_cast<qsizetype>(length));
}

}  // namespace

DeviceInfo deviceInfo() {
  const QSettings version(QStringLiteral(R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion)"),
                          QSettings::Registry64Format);
  QString product = version.value(QStringLiteral("ProductName")).toString();
  // Windows 11 kept the registry's "Windows 10" product name; its build tells.
  if (version.value(QStringLiteral("CurrentBuildNumber")).toInt() >= kFirstWindows11Build &&
      product.startsWith(QStringLiteral("Windows 10"))) {
    product.replace(0, 10, QStringLiteral("Windows 11"));
  }
  QString display = version.value(QStringLiteral("DisplayVersion")).toString();
  if (display.isEmpty()) display = version.value(QStringLiteral("ReleaseId")).toString();
  return {product, display, computerName(), QStringLiteral("Windows")};
}

}  // namespace orvantis::platform

#include "plugin/platform/autostart.h"

#include <windows.h>

#include <array>
#include <string>

#include "plugin/platform/win/module_path.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::system {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Orvantis";
constexpr REGSAM kRunAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
constexpr DWORD kMaxStoredBytes = 2048;

void Record() { native_diagnostics::Emit("TesselVless", "operation", "raw_suppressed"); }

LSTATUS SetCommand(HKEY key, const std::wstring& command) {
  // The stored size counts the terminating zero, as REG_SZ readers expect.
  const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes);
}

}  // namespace

NativeText AutostartCommand() {
  const std::wstring path = platform::CurrentExecutablePathWide();
  if (path.empty()) return {};
  return L"\"" + path + L"\" --autostart";
}

bool ReadAutostart() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, kRunAccess, &key) != ERROR_SUCCESS) return false;

  std::array<wchar_t, kMaxStoredBytes / sizeof(wchar_t)> stored{};
  DWORD type = 0;
  DWORD size = kMaxStoredBytes;
  const LSTATUS status =
      RegQueryValueExW(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(stored.data()), &size);
  // REG_EXPAND_SZ is somebody else's entry: it is neither ours nor rewritten.
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    RegCloseKey(key);
    return false;
  }

  // The stored text ends at its first zero or at its size, whichever comes first.
  std::wstring text(stored.data(), size / sizeof(wchar_t));
  text = text.substr(0, text.find(L'\0'));
  const std::wstring command = AutostartCommand();
  if (!command.empty() && command != text) {
    SetCommand(key, command);
    Record();
  }
  RegCloseKey(key);
  return true;
}

bool WriteAutostart(bool enabled) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kRunAccess, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    Record();
    return false;
  }
  bool done = false;
  if (enabled) {
    // Without the program's path there is nothing sensible to store.
    if (const std::wstring command = AutostartCommand(); !command.empty()) {
      done = SetCommand(key, command) == ERROR_SUCCESS;
      if (!done) Record();
    }
  } else {
    const LSTATUS status = RegDeleteValueW(key, kValueName);
    done = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    if (!done) Record();
  }
  RegCloseKey(key);
  return done;
}

}  // namespace orvantis::system

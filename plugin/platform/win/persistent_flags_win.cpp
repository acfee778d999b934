#include "plugin/platform/persistent_flags.h"

#include <windows.h>

#include "plugin/platform/win/wide_text.h"

namespace orvantis::system {
namespace {

constexpr wchar_t kFlagsPath[] = L"Software\\Orvantis";

}  // namespace

bool ReadFlag(const std::string& name) {
  const std::wstring wide = platform::ToWide(name);
  if (wide.empty()) return false;
  DWORD value = 0;
  DWORD size = sizeof(value);
  return RegGetValueW(HKEY_CURRENT_USER, kFlagsPath, wide.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) ==
             ERROR_SUCCESS &&
         value != 0;
}

bool WriteFlag(const std::string& name, bool on) {
  // An empty name would address the key's default value.
  const std::wstring wide = platform::ToWide(name);
  if (wide.empty()) return false;
  HKEY folder = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kFlagsPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &folder, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD value = on ? 1 : 0;
  const bool stored = RegSetValueExW(folder, wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                     sizeof(value)) == ERROR_SUCCESS;
  RegCloseKey(folder);
  return stored;
}

}  // namespace orvantis::system

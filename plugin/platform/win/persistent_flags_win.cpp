#include <windows.h>

#include "plugin/platform/persistent_flags.h"
#include "plugin/platform/win/persistent_numbers.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::system {
namespace {

constexpr wchar_t kFlagsPath[] = L"Software\\Orvantis";

}  // namespace

std::optional<std::uint32_t> ReadNumber(const std::string& name) {
  const std::wstring wide = platform::ToWide(name);
  if (wide.empty()) return std::nullopt;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kFlagsPath, wide.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool WriteNumber(const std::string& name, std::uint32_t value) {
  // An empty name would address the key's default value.
  const std::wstring wide = platform::ToWide(name);
  if (wide.empty()) return false;
  HKEY folder = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kFlagsPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &folder, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD stored = value;
  const bool written = RegSetValueExW(folder, wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored),
                                      sizeof(stored)) == ERROR_SUCCESS;
  RegCloseKey(folder);
  return written;
}

bool DeleteNumber(const std::string& name) {
  const std::wstring wide = platform::ToWide(name);
  if (wide.empty()) return false;
  const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kFlagsPath, wide.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Only exactly 1 is on, as on Linux, where only "1" is: a value some other
// program wrote is not taken for the product's own.
bool ReadFlag(const std::string& name) { return ReadNumber(name) == 1u; }

bool WriteFlag(const std::string& name, bool on) { return WriteNumber(name, on ? 1 : 0); }

}  // namespace orvantis::system

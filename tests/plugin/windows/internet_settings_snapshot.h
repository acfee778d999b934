#pragma once
// Keeps the user's Internet Settings proxy values of the test prefix as they
// were: read raw when the object is made, written back (or removed again)
// when it goes, so a test may change the system proxy freely.

#include <windows.h>
#include <wininet.h>

#include <optional>
#include <string>
#include <vector>

namespace orvantis::testing {

inline constexpr wchar_t kInternetSettingsKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  bool operator==(const RegistryValue&) const = default;
};

// The value exactly as stored; none when it is missing.
inline std::optional<RegistryValue> ReadRegistryValue(const wchar_t* path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  std::optional<RegistryValue> result;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    RegistryValue value{type, std::vector<BYTE>(size)};
    if (RegQueryValueExW(key, name, nullptr, &type, value.bytes.data(), &size) == ERROR_SUCCESS) {
      value.bytes.resize(size);
      result = value;
    }
  }
  RegCloseKey(key);
  return result;
}

inline void WriteRegistryValue(const wchar_t* path, const wchar_t* name, const std::optional<RegistryValue>& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  if (value) {
    RegSetValueExW(key, name, 0, value->type, value->bytes.data(), static_cast<DWORD>(value->bytes.size()));
  } else {
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

inline RegistryValue TextValue(const std::wstring& text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
  return {REG_SZ, std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t))};
}

inline RegistryValue DwordValue(DWORD number) {
  const auto* begin = reinterpret_cast<const BYTE*>(&number);
  return {REG_DWORD, std::vector<BYTE>(begin, begin + sizeof number)};
}

class InternetSettingsSnapshot {
 public:
  InternetSettingsSnapshot() {
    for (const Entry& entry : kEntries) saved_.push_back(ReadRegistryValue(entry.path, entry.name));
  }
  InternetSettingsSnapshot(const InternetSettingsSnapshot&) = delete;
  InternetSettingsSnapshot& operator=(const InternetSettingsSnapshot&) = delete;
  ~InternetSettingsSnapshot() {
    for (std::size_t i = 0; i < saved_.size(); ++i) WriteRegistryValue(kEntries[i].path, kEntries[i].name, saved_[i]);
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  }

 private:
  struct Entry {
    const wchar_t* path;
    const wchar_t* name;
  };
  // Windows keeps the per-connection options in the Connections blob; Wine
  // keeps them in the plain values.
  static constexpr Entry kEntries[] = {
      {kInternetSettingsKey, L"ProxyEnable"},
      {kInternetSettingsKey, L"ProxyServer"},
      {kInternetSettingsKey, L"ProxyOverride"},
      {kInternetSettingsKey, L"AutoConfigURL"},
      {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections",
       L"DefaultConnectionSettings"},
  };
  std::vector<std::optional<RegistryValue>> saved_;
};

}  // namespace orvantis::testing

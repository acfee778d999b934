#include "plugin/platform/win/registry_key.h"

#include <utility>
#include <vector>

namespace orvantis::platform {
namespace {

// Longer values are nobody's program name or path.
constexpr DWORD kMostValueBytes = 64 * 1024;
// The registry's own limit for a key name, with its terminating zero.
constexpr DWORD kKeyNameChars = 256;

}  // namespace

RegistryKey::RegistryKey(HKEY parent, const std::wstring& path, REGSAM access) {
  if (RegOpenKeyExW(parent, path.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = std::exchange(other.key_, nullptr);
  }
  return *this;
}

RegistryKey::~RegistryKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

std::wstring RegistryKey::Text(const wchar_t* name) const {
  if (key_ == nullptr) return {};
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > kMostValueBytes) return {};
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  DWORD read = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &read) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring text(buffer.data(), read / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

std::optional<DWORD> RegistryKey::Number(const wchar_t* name) const {
  if (key_ == nullptr) return std::nullopt;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::wstring> RegistryKey::SubkeyName(DWORD index) const {
  if (key_ == nullptr) return std::nullopt;
  wchar_t name[kKeyNameChars];
  DWORD length = kKeyNameChars;
  if (RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(name, length);
}

}  // namespace orvantis::platform

#pragma once
// One open registry key: move-only, closed on destruction. Reading a value
// that is missing or of another type gives nothing.

#include <windows.h>

#include <optional>
#include <string>

namespace orvantis::platform {

class RegistryKey {
 public:
  RegistryKey() = default;
  // An empty key (false) when it cannot be opened.
  RegistryKey(HKEY parent, const std::wstring& path, REGSAM access);
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

  // A REG_SZ or REG_EXPAND_SZ value as stored (not expanded), up to its first zero.
  std::wstring Text(const wchar_t* name) const;
  std::optional<DWORD> Number(const wchar_t* name) const;
  // The name of subkey `index`; none past the last one.
  std::optional<std::wstring> SubkeyName(DWORD index) const;

 private:
  HKEY key_ = nullptr;
};

}  // namespace orvantis::platform

/*
 * Keeps each secret as a DPAPI-encrypted REG_BINARY value under one registry key of the current
 * user. Writing encrypts first and opens the registry only afterwards, so plain text never goes
 * there; reading is left to secure_storage::Read, whose status is mapped to the caller's enum.
 * Both sides share kSecretsPath and kMaxBlobBytes.
 */
#include "plugin/platform/secret_store.h"

#include <windows.h>
#include <wincrypt.h>

#include <utility>

#include "plugin/platform/win/secure_storage.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::system {

SecretReadResult ReadSecret(const std::string& key) {
  secure_storage::ReadResult read = secure_storage::Read(key, secure_storage::kSecretsPath);
  switch (read.status) {
    case secure_storage::kFound:
      return {SecretReadStatus::kFound, std::move(read.value)};
    case secure_storage::kMissing:
      return {SecretReadStatus::kAbsent, {}};
    default:
      return {SecretReadStatus::kFailed, {}};
  }
}

bool WriteSecret(const std::string& key, const std::string& value) {
  const std::wstring name = platform::ToWide(key);
  // ToWide gives an empty name for invalid UTF-8 too, not just for an empty key. The size limit
  // also keeps the cast to DWORD below from truncating.
  if (name.empty() || value.size() > secure_storage::kMaxBlobBytes) return false;

  // DPAPI only reads the input; its signature is simply not const.
  DATA_BLOB plain{static_cast<DWORD>(value.size()), reinterpret_cast<BYTE*>(const_cast<char*>(value.data()))};
  DATA_BLOB cipher{};
  if (!CryptProtectData(&plain, L"orvantis", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &cipher)) {
    return false;
  }
  bool stored = false;
  HKEY folder = nullptr;
  // Encryption adds bytes, so a value just within the limit can still give a blob that Read would
  // refuse.
  if (cipher.cbData <= secure_storage::kMaxBlobBytes &&
      RegCreateKeyExW(HKEY_CURRENT_USER, secure_storage::kSecretsPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &folder, nullptr) == ERROR_SUCCESS) {
    stored = RegSetValueExW(folder, name.c_str(), 0, REG_BINARY, cipher.pbData, cipher.cbData) == ERROR_SUCCESS;
    RegCloseKey(folder);
  }
  // CryptProtectData allocated this blob, so it is released whether or not it was stored.
  LocalFree(cipher.pbData);
  return stored;
}

bool DeleteSecret(const std::string& key) {
  const std::wstring name = platform::ToWide(key);
  if (name.empty()) return false;
  HKEY folder = nullptr;
  // No Secrets key means no secret to delete.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, secure_storage::kSecretsPath, 0, KEY_WRITE, &folder) != ERROR_SUCCESS) {
    return true;
  }
  const LSTATUS status = RegDeleteValueW(folder, name.c_str());
  RegCloseKey(folder);
  // A value that is already gone counts as deleted, so deleting twice succeeds.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace orvantis::system

#include "plugin/platform/win/secure_storage.h"

#include <vector>

#include "plugin/platform/win/wide_text.h"

namespace secure_storage {

ReadApi DefaultReadApi() { return {RegOpenKeyExW, RegQueryValueExW, RegCloseKey, CryptUnprotectData, LocalFree}; }

ReadResult Read(const std::string& key, const std::wstring& path, const ReadApi& api) {
  // An empty name would address the key's default value instead.
  const std::wstring name = orvantis::platform::ToWide(key);
  if (name.empty()) return {{}, kFailure};

  HKEY folder = nullptr;
  const LSTATUS opened = api.openKey(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &folder);
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return {{}, kMissing};
  if (opened != ERROR_SUCCESS) return {{}, kFailure};

  DWORD type = 0;
  DWORD size = 0;
  const LSTATUS queried = api.queryValue(folder, name.c_str(), nullptr, &type, nullptr, &size);
  if (queried == ERROR_FILE_NOT_FOUND) {
    api.closeKey(folder);
    return {{}, kMissing};
  }
  if (queried != ERROR_SUCCESS || type != REG_BINARY || size == 0 || size > kMaxBlobBytes) {
    api.closeKey(folder);
    return {{}, kFailure};
  }

  // The value may change between the two queries; the second answer counts.
  std::vector<BYTE> blob(size);
  DWORD readType = 0;
  DWORD readSize = size;
  const LSTATUS read = api.queryValue(folder, name.c_str(), nullptr, &readType, blob.data(), &readSize);
  api.closeKey(folder);
  if (read != ERROR_SUCCESS || readType != REG_BINARY || readSize == 0 || readSize > size) return {{}, kFailure};

  DATA_BLOB cipher{readSize, blob.data()};
  DATA_BLOB plain{};
  if (!api.unprotectData(&cipher, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) {
    return {{}, kFailure};
  }
  ReadResult result{{}, kFound};
  if (plain.cbData > 0) result.value.assign(reinterpret_cast<const char*>(plain.pbData), plain.cbData);
  // The system's copy of the secret must not outlive this call in freed memory.
  SecureZeroMemory(plain.pbData, plain.cbData);
  api.freeMemory(plain.pbData);
  return result;
}

}  // namespace secure_storage

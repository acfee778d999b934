#pragma once
// Reading one DPAPI-protected secret from the registry. The Win32 calls come
// through a table so that tests can make each of them fail in turn.

#include <windows.h>
#include <wincrypt.h>

#include <cstdint>
#include <string>

namespace secure_storage {

// Where the plugin keeps its secrets, under HKEY_CURRENT_USER.
inline constexpr wchar_t kSecretsPath[] = L"Software\\Orvantis\\Secrets";
// Larger values are refused on reading, so they are never written either.
inline constexpr DWORD kMaxBlobBytes = 33554432;

inline constexpr std::int32_t kMissing = 0;
inline constexpr std::int32_t kFound = 1;
inline constexpr std::int32_t kFailure = 2;

struct ReadResult {
  std::string value;
  std::int32_t status = kMissing;  // kMissing, kFound or kFailure
};

struct ReadApi {
  LSTATUS(WINAPI* openKey)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);                  // RegOpenKeyExW
  LSTATUS(WINAPI* queryValue)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);  // RegQueryValueExW
  LSTATUS(WINAPI* closeKey)(HKEY);                                                // RegCloseKey
  BOOL(WINAPI* unprotectData)
  (DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
   DATA_BLOB*);                        // CryptUnprotectData
  HLOCAL(WINAPI* freeMemory)(HLOCAL);  // LocalFree
};

// The real Win32 functions.
ReadApi DefaultReadApi();

// Reads the REG_BINARY value named by key (UTF-8) under HKCU\path and
// unprotects it. A missing key or value is kMissing; a value of another type,
// an empty or oversized one, or one DPAPI will not open is kFailure.
ReadResult Read(const std::string& key, const std::wstring& path, const ReadApi& api = DefaultReadApi());

}  // namespace secure_storage

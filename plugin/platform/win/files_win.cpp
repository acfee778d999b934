#include <windows.h>

#include <string>

#include "plugin/platform/files.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {
namespace {

std::optional<std::filesystem::path> TempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // A buffer that is too small yields the needed size instead of the length, hence the upper
  // check.
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  return std::filesystem::path(std::wstring(buffer, length));
}

}  // namespace

PrivateFolder OpenPrivateFolder(std::string_view name) {
  PrivateFolder result;
  std::optional<std::filesystem::path> temp = TempFolder();
  if (!temp) return result;
  // The per-user temporary folder admits its owner only, and a folder made
  // in it inherits that.
  result.path = *temp / ToWide(name);
  std::error_code error;
  // An existing folder is no error, so a repeated call reuses it.
  std::filesystem::create_directories(result.path, error);
  if (error) return result;
  result.check = std::filesystem::is_directory(result.path, error) ? FolderCheck::kPrivate : FolderCheck::kNotAFolder;
  return result;
}

std::optional<std::filesystem::path> PluginFolder() {
  HMODULE module = nullptr;
  // The address of this very function finds the module that holds it, which may be a DLL and not
  // the host's executable. The reference count is left alone, so there is nothing to release.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&PluginFolder), &module)) {
    return std::nullopt;
  }
  std::wstring buffer(32768, L'\0');
  const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return std::nullopt;
  buffer.resize(length);
  return std::filesystem::path(buffer).parent_path();
}

bool WritePrivateFile(const std::filesystem::path& path, std::string_view content) {
  // The user's temporary folder already grants access to its owner only; the
  // file inherits that and is never shared while it is written.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                            nullptr) &&
                  written == content.size();
  // The close comes first so that the handle is released after a failed write too.
  return CloseHandle(file) && ok;
}

bool AppendToPrivateFile(const std::filesystem::path& path, std::string_view content) {
  // Not shared while it is written, so the line lands whole at the end.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END) &&
                  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                  written == content.size() && FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

std::filesystem::path CoreProgramName() { return L"xray.exe"; }

}  // namespace orvantis::platform

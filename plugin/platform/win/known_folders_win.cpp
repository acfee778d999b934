#include "plugin/platform/known_folders.h"

#include <windows.h>
#include <shlobj.h>

namespace orvantis::platform {

std::optional<std::filesystem::path> LocalAppDataFolder() {
  PWSTR folder = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  std::optional<std::filesystem::path> result;
  if (SUCCEEDED(hr) && folder != nullptr) result = std::filesystem::path(folder);
  CoTaskMemFree(folder);  // owned by us even when the call failed
  return result;
}

}  // namespace orvantis::platform

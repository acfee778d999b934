#include "plugin/platform/install_folders.h"

#include <optional>
#include <string>

#include "plugin/platform/executable_path.h"
#include "plugin/platform/files.h"

namespace orvantis::platform {

std::vector<std::filesystem::path> InstallFolders() {
  std::vector<std::filesystem::path> folders;
  if (std::optional<std::filesystem::path> plugin = PluginFolder()) folders.push_back(*plugin);
  if (const std::string exe = CurrentExecutablePath(); !exe.empty()) {
    folders.push_back(std::filesystem::u8path(exe).parent_path());
  }
  return folders;
}

}  // namespace orvantis::platform

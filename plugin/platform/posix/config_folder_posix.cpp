#include "plugin/platform/posix/config_folder.h"

#include <cstdlib>

namespace orvantis::platform {

std::optional<std::filesystem::path> ConfigFolder() {
  // XDG asks for an absolute path; a relative one is to be ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return std::filesystem::path(config);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".config";
  }
  return std::nullopt;
}

}  // namespace orvantis::platform

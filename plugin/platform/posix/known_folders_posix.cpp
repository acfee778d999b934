#include "plugin/platform/known_folders.h"

#include <cstdlib>

namespace orvantis::platform {

std::optional<std::filesystem::path> LocalAppDataFolder() {
  // XDG asks for an absolute path; a relative one is to be ignored.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::filesystem::path(state);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "state";
  }
  return std::nullopt;
}

}  // namespace orvantis::platform

#include <cstdlib>

#include "app/core/diagnostics_store/native_log_folder.h"

namespace orvantis {

// The plugin's choice: the XDG state folder, which XDG wants absolute.
std::optional<std::filesystem::path> nativeLogFolder() {
  std::filesystem::path state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
    state = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    state = std::filesystem::path(home) / ".local" / "state";
  } else {
    return std::nullopt;
  }
  return state / "orvantis" / "native-diagnostics";
}

}  // namespace orvantis

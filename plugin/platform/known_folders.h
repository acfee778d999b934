#pragma once
// The user's folder for local application state: %LOCALAPPDATA% on Windows,
// the XDG state folder on Linux. None when it cannot be resolved.

#include <filesystem>
#include <optional>

namespace orvantis::platform {

std::optional<std::filesystem::path> LocalAppDataFolder();

}  // namespace orvantis::platform

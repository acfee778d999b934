#pragma once
// The user's configuration folder: $XDG_CONFIG_HOME when it is absolute,
// otherwise ~/.config. None when neither can be resolved.

#include <filesystem>
#include <optional>

namespace orvantis::platform {

std::optional<std::filesystem::path> ConfigFolder();

}  // namespace orvantis::platform

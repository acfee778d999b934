#pragma once
// Folders and files of the plugin that differ per system.

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvantis::platform {

// The user's temporary folder (%TEMP% on Windows, $TMPDIR or /tmp on Linux).
std::optional<std::filesystem::path> TempFolder();
// The folder of the plugin library itself.
std::optional<std::filesystem::path> PluginFolder();
// Creates `path` (failing when it exists) readable and writable by the
// current user only, and writes `content` byte for byte.
bool WritePrivateFile(const std::filesystem::path& path, std::string_view content);
// Sets a variable of this process's environment, inherited by later children.
bool SetProcessEnvironment(std::string_view name, const std::filesystem::path& value);
// The core program's file name on this system.
std::filesystem::path CoreProgramName();

}  // namespace orvantis::platform

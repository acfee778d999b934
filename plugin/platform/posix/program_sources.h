#pragma once
// The Linux sources of the installed-programs catalogue: the XDG application
// entries with their theme icons, and this user's running processes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/platform/program_collector.h"

namespace orvantis::platform {

// $XDG_DATA_HOME (or ~/.local/share) first, then every $XDG_DATA_DIRS entry
// (or /usr/local/share and /usr/share); relative entries are ignored.
std::vector<std::filesystem::path> DataFolders();

// The program an Exec value starts: its first word after the file format's
// escapes and the quoting are undone and field codes dropped, looked up on
// `searchPath` (a PATH value) unless absolute, and its real path when it is
// an executable file. None otherwise.
std::optional<std::filesystem::path> ProgramOfExec(std::string_view exec, std::string_view searchPath);

// The PNG bytes of an Icon value: an absolute .png file as it is, or a theme
// name looked up in hicolor's sizes and in pixmaps under `dataFolders`.
// Empty for anything else (SVG and XPM icons included).
std::vector<std::uint8_t> ThemeIconPng(std::string_view icon, const std::vector<std::filesystem::path>& dataFolders);

// False for this program's own executables (the application, its core, tun2socks).
bool IsUserProgram(const std::filesystem::path& path);

void AddDesktopPrograms(ProgramCollector& collector);
void AddRunningPrograms(ProgramCollector& collector);

}  // namespace orvantis::platform

#pragma once
// The Windows sources of the installed-programs catalogue and the rules that
// decide which executable a record names.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/platform/installed_programs.h"
#include "plugin/platform/program_collector.h"

namespace orvantis::platform {

// The executable an icon location names (a DisplayIcon value, a shortcut's
// target): environment variables expanded, a quoted path or the text before
// the icon index's comma, an absolute local drive path ending in ".exe" that
// is no installer, uninstaller, updater or system host; normalised with "\".
// Empty otherwise.
std::wstring ExecutableFromIconLocation(std::wstring_view location);

// The same checks for a path of the file system itself (no expansion, no
// icon index, so a comma or "%" in it stays part of the name).
std::wstring LocalProgramPath(std::wstring_view path);

// False under the Windows folder and for this program's own executables
// (the application, its core, tun2socks).
bool IsUserProgram(const std::wstring& path);

// A link, junction or other reparse point: never followed into.
bool IsReparsePoint(const std::filesystem::path& path);

// An absolute local folder that exists and is no reparse point.
bool IsUsableFolder(const std::filesystem::path& folder);

// The shell's large icon of the file as a PNG image; empty on any failure.
std::vector<std::uint8_t> FileIconPng(const std::wstring& path);

// `name` with the executable `location` names: nothing when it is not a user
// program, name-only when there is none or the file is missing.
void AddFromIconLocation(ProgramCollector& collector, std::wstring_view name, std::wstring_view location,
                         std::string_view source);

void AddStartMenuPrograms(ProgramCollector& collector);
void AddShellFolderPrograms(ProgramCollector& collector);
void AddUninstallPrograms(ProgramCollector& collector);
// Steam's folders from the registry, each scanned once.
void AddSteamPrograms(ProgramCollector& collector);
void AddRunningPrograms(ProgramCollector& collector);

// The games of one Steam folder and its further libraries, sorted by name.
std::vector<InstalledProgram> SteamPrograms(const std::filesystem::path& steamFolder);

}  // namespace orvantis::platform

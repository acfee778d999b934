#pragma once
// Folders and files of the plugin that differ per system.

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvantis::platform {

enum class FolderCheck {
  kPrivate,        // usable: ours alone
  kCannotCreate,   // missing and could not be made (or no base folder is known)
  kNotAFolder,     // something else sits under the name
  kSymlink,        // a symbolic link sits under the name
  kForeignOwner,   // another user owns it
  kOpenToOthers,   // group or others have some access to it
};

struct PrivateFolder {
  std::filesystem::path path;  // where the folder is, or would be
  FolderCheck check = FolderCheck::kCannotCreate;
};

// This user's folder `name` for short-lived private files, created when
// missing. Windows: under the per-user %TEMP%, which only its owner can open.
// Linux: under $XDG_RUNTIME_DIR when set, else `<name>-<uid>` under $TMPDIR
// or /tmp; created with mode 0700, and an existing one is used only when it
// is a real folder of the current user that nobody else may access.
PrivateFolder OpenPrivateFolder(std::string_view name);
// The folder of the plugin library itself.
std::optional<std::filesystem::path> PluginFolder();
// Creates `path` (failing when it exists) readable and writable by the
// current user only, and writes `content` byte for byte.
bool WritePrivateFile(const std::filesystem::path& path, std::string_view content);
// Appends `content` to a file WritePrivateFile made and has it on the disk
// before returning, for records that must outlive a crash. Never creates the
// file (false when it is missing); on Linux never follows a link.
bool AppendToPrivateFile(const std::filesystem::path& path, std::string_view content);
// The core program's file name on this system.
std::filesystem::path CoreProgramName();

}  // namespace orvantis::platform

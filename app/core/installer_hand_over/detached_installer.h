#pragma once
// Windows: the held installer started on its own, by its absolute path and
// without a shell, outside this program's job so it outlives the program it
// is about to replace, with the silent-install arguments.

#include <string>

#include "app/core/installer_hand_over/held_installer.h"

namespace orvantis::installer {

inline constexpr const wchar_t* kInstallerArguments = L"/SILENT /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS";

// False, with the system's reason in `error`, when it could not be started.
bool startDetachedInstaller(const HeldInstaller& installer, std::string* error);

}  // namespace orvantis::installer

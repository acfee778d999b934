#pragma once
// The start entry that opens the application when the user signs in: the
// per-user Run value on Windows, an XDG autostart desktop entry on Linux.

#include <filesystem>

namespace orvantis::system {

// Text in the platform's own form: UTF-16 on Windows, UTF-8 bytes elsewhere.
using NativeText = std::filesystem::path::string_type;

// What the entry runs: the quoted full path of this program and --autostart
// (on Linux already escaped for a desktop entry's Exec key). Empty when the
// program's path cannot be had.
NativeText AutostartCommand();

// True when the entry exists in the form this program writes. An entry that
// starts another path (an older install) is pointed at this program again.
bool ReadAutostart();

// Creates or removes the entry. Removing a missing entry counts as success.
bool WriteAutostart(bool enabled);

}  // namespace orvantis::system

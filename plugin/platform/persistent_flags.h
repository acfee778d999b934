#pragma once
// Named on/off flags that survive restarts (the kill switch's armed flag):
// REG_DWORD values under HKCU\Software\Orvantis on Windows, name=0|1 lines in
// $XDG_CONFIG_HOME/orvantis/native-flags on Linux.

#include <string>

namespace orvantis::system {

// A missing or unreadable flag is off.
bool ReadFlag(const std::string& name);
// Names must be non-empty; on Linux they also may not hold '=' or a line break.
bool WriteFlag(const std::string& name, bool on);

}  // namespace orvantis::system

#pragma once
// Named numbers beside the persistent flags (REG_DWORD values under
// HKCU\Software\Orvantis), for what must outlive a crash along with a flag.

#include <cstdint>
#include <optional>
#include <string>

namespace orvantis::system {

// None when the value is missing or not a REG_DWORD.
std::optional<std::uint32_t> ReadNumber(const std::string& name);
// Names must be non-empty.
bool WriteNumber(const std::string& name, std::uint32_t value);
// True when the value is gone, having been there or not.
bool DeleteNumber(const std::string& name);

}  // namespace orvantis::system

#pragma once
// Where the native plugin writes its diagnostics log on this platform.

#include <filesystem>
#include <optional>

namespace orvantis {

// "orvantis/native-diagnostics" in the user's local state folder; none when
// the platform names no such folder.
std::optional<std::filesystem::path> nativeLogFolder();

}  // namespace orvantis

#pragma once
// Files of the state folder: written whole (temporary file, then rename),
// readable by the owner only, so a key is never seen half-written or by others.

#include <filesystem>
#include <optional>
#include <string>

namespace orvantis::devservice {

void writePrivateFile(const std::filesystem::path& path, const std::string& content);

std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace orvantis::devservice

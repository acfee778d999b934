#pragma once
// Replacing a small file in one step: readers see the old content or the new,
// never a half-written file.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace orvantis::platform {

// Writes content to a hidden temporary file beside file (created with mode),
// flushes it and renames it over file. Missing folders are created.
bool ReplaceFileContent(const std::filesystem::path& file, std::string_view content, mode_t mode);

}  // namespace orvantis::platform

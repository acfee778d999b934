#pragma once
// Reading text files that another writer may be appending to: only lines
// ended by a line feed count, so a half-written last line is ignored.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis {

// The file's bytes, or none when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// The pieces before each line feed; the text after the last one is dropped.
std::vector<std::string_view> completeLines(std::string_view text);

}  // namespace orvantis

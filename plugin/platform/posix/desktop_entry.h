#pragma once
// The XDG autostart desktop entry: writing its Exec value and finding it again.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis::platform {

// The Exec value, as it appears in the file, that runs program with
// --autostart. The path is double-quoted with ", `, $ and \ escaped by a
// backslash and % doubled, then the whole value gets the string escapes of
// the file format (\ becomes \\, line breaks and tabs \n \r \t), so that a
// literal backslash in the path is written as four.
std::string AutostartExecValue(std::string_view program);

// A complete entry whose Exec value is execValue.
std::string AutostartDesktopEntry(std::string_view execValue);

struct TextSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// Where the non-empty value of the Exec key of the [Desktop Entry] group sits
// in content; none when there is no such key or its value is empty.
std::optional<TextSpan> FindExecValue(std::string_view content);

}  // namespace orvantis::platform

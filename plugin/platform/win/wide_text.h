#pragma once
// UTF-8 <-> UTF-16 for Win32 calls. Invalid input converts to an empty text.

#include <string>
#include <string_view>

namespace orvantis::platform {

std::string ToUtf8(std::wstring_view wide);
std::wstring ToWide(std::string_view utf8);

}  // namespace orvantis::platform

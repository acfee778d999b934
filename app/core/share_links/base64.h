#pragma once
// Base64 as subscriptions use it: either alphabet (even mixed), padding
// optional, white space ignored.

#include <optional>
#include <string>
#include <string_view>

namespace orvantis::links {

// Empty when a character is outside both alphabets, padding sits anywhere
// but the end, or the length cannot come from encoding.
std::optional<std::string> DecodeBase64(std::string_view text);

// Standard alphabet with padding.
std::string EncodeBase64(std::string_view bytes);
// URL-safe alphabet without padding.
std::string EncodeBase64Url(std::string_view bytes);

}  // namespace orvantis::links

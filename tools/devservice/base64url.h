#pragma once
// Unpadded base64url (RFC 4648 URL-safe alphabet), the form of sealed tokens
// and of the public keys the service prints.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::devservice {

std::string encodeBase64Url(const std::vector<std::uint8_t>& bytes);

// Refuses padding, characters outside the alphabet and impossible lengths.
std::optional<std::vector<std::uint8_t>> decodeBase64Url(std::string_view text);

}  // namespace orvantis::devservice

#pragma once
// Base64url (RFC 4648 URL-safe alphabet) with padding; the sealed token and
// the service key drop or restore the padding around these.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::sealed {

std::string encodeBase64Url(std::span<const std::uint8_t> bytes);

// Strict: none when the length is not a multiple of four, padding is missing
// or misplaced, a character is outside the alphabet or unused bits are set.
std::optional<std::vector<std::uint8_t>> decodeBase64Url(std::string_view text);

}  // namespace orvantis::sealed

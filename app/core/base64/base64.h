#pragma once
// Base64 (RFC 4648), the one codec of the program and of the local service:
// the standard and the URL-safe alphabet, with or without padding; a lenient
// reading for subscriptions, which come in every form, and a strict one for
// the tokens and keys of the service, which have exactly one form.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::base64 {

enum class Alphabet { standard, urlSafe };
enum class Padding { with, without };

std::string encode(std::string_view bytes, Alphabet alphabet, Padding padding);
std::string encode(std::span<const std::uint8_t> bytes, Alphabet alphabet, Padding padding);

// Either alphabet (even mixed), padding optional, white space ignored. None
// when a character is outside both alphabets, padding sits anywhere but the
// end, or the length cannot come from encoding.
std::optional<std::string> decodeLenient(std::string_view text);

// The URL-safe alphabet only, padded exactly when `padding` says so. None for
// any other character, a length that cannot come from encoding, or unused
// bits that are set (so each text has one decoding).
std::optional<std::vector<std::uint8_t>> decodeUrlStrict(std::string_view text, Padding padding);

}  // namespace orvantis::base64

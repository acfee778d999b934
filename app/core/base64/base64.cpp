/*
 * Turns bytes into Base64 text and back. Encoding takes three bytes at a time and then handles the
 * one or two left over. Both decoders check the text first and pass nothing but digits to
 * `decodeDigits`, which reports no errors of its own. The lenient decoder gathers the digits into
 * a copy, skipping white space, while the strict one works on a view of the input and also checks
 * the spare bits.
 */
#include "app/core/base64/base64.h"

namespace orvantis::base64 {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The digit's value in either alphabet; -1 for anything else.
int digitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

bool isUrlSafeDigit(char c) { return c != '+' && c != '/' && digitValue(c) >= 0; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Decodes groups of digits; `digits` holds only digits (no padding).
std::vector<std::uint8_t> decodeDigits(std::string_view digits) {
  std::vector<std::uint8_t> out;
  out.reserve(digits.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : digits) {
    // Old bits shift out at the top, so the buffer needs no clearing; at most 6 bits wait between
    // digits. For "TWE" (19, 22, 4) the second digit completes 77, the third completes 97, and the
    // last 2 bits are dropped.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(digitValue(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// Whether the bits of the last digit past the last whole byte are all zero.
bool unusedBitsClear(std::string_view digits) {
  // Two digits left over carry 12 bits for one byte, so 4 are spare; three carry 18 for two bytes,
  // so 2 are. "TQ" passes because Q is 16, "TR" fails because R is 17. The caller has already
  // refused a remainder of 1.
  const std::size_t rest = digits.size() % 4;
  if (rest == 0) return true;
  const int value = digitValue(digits.back());
  return rest == 2 ? (value & 0x0F) == 0 : (value & 0x03) == 0;
}

}  // namespace

std::string encode(std::string_view bytes, Alphabet alphabet, Padding padding) {
  const std::string_view digits = alphabet == Alphabet::standard ? kStandard : kUrlSafe;
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    // The cast to an unsigned byte comes first because a plain char above 0x7F may be negative,
    // and its sign bits would overwrite the rest of the group.
    const std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16 |
                                static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[at + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(digits[(group >> shift) & 0x3F]);
  }
  const std::size_t rest = bytes.size() - at;
  if (rest == 0) return out;
  std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
  if (rest == 2) group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
  // One byte left over gives two digits and two give three, with the missing low bits as zero: "M"
  // (77) becomes "TQ", then "==" if padding is wanted.
  out.push_back(digits[(group >> 18) & 0x3F]);
  out.push_back(digits[(group >> 12) & 0x3F]);
  if (rest == 2) out.push_back(digits[(group >> 6) & 0x3F]);
  if (padding == Padding::with) out.append(rest == 1 ? "==" : "=");
  return out;
}

std::string encode(std::span<const std::uint8_t> bytes, Alphabet alphabet, Padding padding) {
  return encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), alphabet, padding);
}

std::optional<std::string> decodeLenient(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  std::size_t padding = 0;
  for (const char c : text) {
    if (isSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (digitValue(c) < 0 || padding > 0) return std::nullopt;
    digits.push_back(c);
  }
  const std::size_t rest = digits.size() % 4;
  // A single digit left over holds 6 bits, too few for a byte. Padding, if there is any, must
  // complete the group: "TQ==" passes and "TQ=" does not. Spare bits go unchecked, so "TR" decodes
  // to the same byte as "TQ".
  if (rest == 1 || padding > 2 || (padding > 0 && rest + padding != 4)) return std::nullopt;
  const std::vector<std::uint8_t> bytes = decodeDigits(digits);
  return std::string(bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> decodeUrlStrict(std::string_view text, Padding padding) {
  std::string_view digits = text;
  if (padding == Padding::with) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pads = 0;
    // Takes off two signs at most; a third stays in `digits` and fails the digit check below.
    while (pads < 2 && pads < digits.size() && digits[digits.size() - 1] == '=') {
      digits.remove_suffix(1);
      ++pads;
    }
    if (pads > 0 && digits.size() % 4 + pads != 4) return std::nullopt;
  } else if (text.size() % 4 == 1) {
    return std::nullopt;
  }
  for (const char c : digits) {
    if (!isUrlSafeDigit(c)) return std::nullopt;
  }
  if (!unusedBitsClear(digits)) return std::nullopt;
  return decodeDigits(digits);
}

}  // namespace orvantis::base64

/*
 * Converts between bytes and Base64 by way of 24-bit groups, three bytes on one side and four
 * 6-bit digits on the other. Both public encoders share one routine and differ only in alphabet
 * and padding. The decoder works digit by digit and judges the digit count and padding once the
 * text is consumed.
 */
#include "app/core/share_links/base64.h"

#include <cstdint>

namespace orvantis::links {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Encode(std::string_view bytes, std::string_view alphabet, bool pad) {
  std::string out;
  // Rounds up to whole groups, the padded size: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    // Going through uint8_t keeps a byte above 0x7F from sign-extending over its neighbours.
    const std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16 |
                                static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[at + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(alphabet[(group >> shift) & 0x3F]);
  }
  const std::size_t rest = bytes.size() - at;
  if (rest == 0) return out;
  // One byte left gives two digits, two give three, with zero bits filling the gap. "M" is 0x4D,
  // so the digits are 19 and 16: "TQ", or "TQ==" with padding.
  std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
  if (rest == 2) group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
  out.push_back(alphabet[(group >> 18) & 0x3F]);
  out.push_back(alphabet[(group >> 12) & 0x3F]);
  if (rest == 2) out.push_back(alphabet[(group >> 6) & 0x3F]);
  if (pad) out.append(rest == 1 ? "==" : "=");
  return out;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  std::size_t digits = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (IsSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = DigitValue(c);
    // Refusing a digit once '=' was seen is what keeps padding at the end.
    if (value < 0 || padding > 0) return std::nullopt;
    group = group << 6 | static_cast<std::uint32_t>(value);
    if (++digits % 4 == 0) {
      out.push_back(static_cast<char>(group >> 16));
      out.push_back(static_cast<char>(group >> 8));
      out.push_back(static_cast<char>(group));
      group = 0;
    }
  }
  const std::size_t rest = digits % 4;
  // One leftover digit holds 6 bits, too few for a byte. Padding, when present, must complete the
  // group: two digits need "==", three need "=", and a full group takes none.
  if (rest == 1 || padding > 2 || (padding > 0 && rest + padding != 4)) return std::nullopt;
  // Two digits hold 12 bits, of which the low 4 are filler: "TQ" is 19 * 64 + 16 = 1232, and 1232
  // >> 4 is 77, "M". Three digits hold 18 bits with 2 of filler.
  if (rest == 2) out.push_back(static_cast<char>(group >> 4));
  if (rest == 3) {
    out.push_back(static_cast<char>(group >> 10));
    out.push_back(static_cast<char>(group >> 2));
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) { return Encode(bytes, kStandard, true); }

std::string EncodeBase64Url(std::string_view bytes) { return Encode(bytes, kUrlSafe, false); }

}  // namespace orvantis::links

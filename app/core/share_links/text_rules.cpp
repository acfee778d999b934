/*
 * Holds the byte-level text rules the readers and profile checks share. IsCleanText walks a text
 * one UTF-8 sequence at a time through SequenceLength, while the number and list helpers work on
 * plain ASCII separators and digits.
 */
#include "app/core/share_links/text_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace orvantis::links {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the UTF-8 sequence at `text[at]`, 0 when it is malformed.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  // The smallest code that needs this length; it exposes overlong forms, such as C0 80, which
  // decodes to 0, below 0x80.
  std::uint32_t minimum = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Must precede the loop, which would otherwise read past the end of a truncated sequence.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // C1 controls take two bytes, so the byte test in IsCleanText cannot see them: C2 85 decodes to
  // 0x85 and is refused here.
  const bool c1_control = code >= 0x80 && code <= 0x9F;
  if (code < minimum || code > 0x10FFFF || surrogate || c1_control) return 0;
  return length;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsCleanText(std::string_view text, std::size_t max_bytes) {
  if (text.size() > max_bytes) return false;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) return false;
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) return false;
    // Never zero at this point, so the loop always advances.
    at += length;
  }
  return true;
}

std::string CutAtCharBoundary(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[end] is the first byte dropped; while it is a continuation byte, the cut lies inside a
  // character. With "aé" (61 C3 A9) and a limit of 2, `end` moves from 2 to 1 and "a" remains.
  std::size_t end = max_bytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  return std::string(text.substr(0, end));
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> items;
  while (true) {
    const auto end = text.find(separator);
    const std::string_view item = Trim(text.substr(0, end));
    // Blank items are dropped, so an empty text gives an empty list.
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) return items;
    text.remove_prefix(end + 1);
  }
}

std::optional<int> ParseBoundedInt(std::string_view text, int minimum, int maximum) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow. Leading zeros count towards the nine: "0443" is 443.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

std::optional<int> ParsePort(std::string_view text) { return ParseBoundedInt(text, 1, 65535); }

}  // namespace orvantis::links

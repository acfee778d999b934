// The text codecs under the readers: percent escapes, and the clean-text
// rule every field must pass.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/share_links/percent_encoding.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
namespace {

// A percent sign starts an escape only when two hex digits of either case follow. Otherwise it
// stays in the text and reading goes on behind it, so "%zz%41" gives "%zzA". A plus sign stays a
// plus and does not become a space, unlike in form data.
TEST(PercentEncoding, DecodesEscapesAndLeavesTheRest) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"%D0%9C%D0%B8%D1%80", "Мир"},
      {"a+b", "a+b"},
      {"%2f%2F", "//"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%41", "%zzA"},
      {"%00", std::string(1, '\0')},
      {"", ""},
  };
  for (const auto& [encoded, decoded] : cases) EXPECT_EQ(PercentDecode(encoded), decoded) << encoded;
  // Every byte value once, so the round trip also covers NUL and bytes that are not valid UTF-8.
  const std::string all_bytes = [] {
    std::string text;
    for (int byte = 0; byte < 256; ++byte) text.push_back(static_cast<char>(byte));
    return text;
  }();
  EXPECT_EQ(PercentDecode(PercentEncode(all_bytes)), all_bytes);
  EXPECT_EQ(PercentEncode("a-b_c.d~e f/"), "a-b_c.d~e%20f%2F");
}

TEST(TextRules, CleanTextIsWellFormedUtf8WithoutControls) {
  // The explicit length 4 keeps the NUL inside its string. The bytes c2 85 are well-formed UTF-8
  // but encode the control U+0085, so they fail, while c2 a0, just past that control range,
  // passes.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Нидерланды 🇳🇱 #1", true},
      {"", true},
      {"tab\there", false},
      {std::string("nul\0", 4), false},
      {"del\x7f", false},
      {"c1 \xc2\x85", false},        // NEXT LINE
      {"overlong \xc0\xaf", false},  // '/' in two bytes
      {"surrogate \xed\xa0\x80", false},
      {"cut \xe2\x82", false},
      {"stray \x80", false},
      {"beyond \xf4\x90\x80\x80", false},  // above U+10FFFF
      {"nbsp \xc2\xa0", true},
  };
  for (const auto& [text, clean] : cases) EXPECT_EQ(IsCleanText(text, 64), clean) << text;
  // The limit is inclusive: 64 characters pass, 65 do not.
  EXPECT_TRUE(IsCleanText(std::string(64, 'a'), 64));
  EXPECT_FALSE(IsCleanText(std::string(65, 'a'), 64));
}

TEST(TextRules, CutNeverSplitsACharacter) {
  const std::string text = "aЖ🚀";  // 1 + 2 + 4 bytes
  // The letter takes bytes 1 and 2, the emoji bytes 3 to 6. A limit of 6 falls inside the emoji
  // and backs up to 3; a limit of 2 falls inside the letter and leaves "a".
  const std::vector<std::pair<std::size_t, std::string>> cases = {{7, text}, {6, "aЖ"}, {3, "aЖ"},
                                                                  {2, "a"},  {1, "a"},  {0, ""}};
  for (const auto& [limit, expected] : cases) EXPECT_EQ(CutAtCharBoundary(text, limit), expected) << limit;
}

TEST(TextRules, PortsAreDigitsInRange) {
  // Leading zeros are allowed, signs, spaces and exponents are not. The eleven-digit case does not
  // fit a 32-bit int and must read as no port, not as a wrapped number.
  const std::vector<std::pair<const char*, std::optional<int>>> cases = {{"1", 1},
                                                                         {"443", 443},
                                                                         {"65535", 65535},
                                                                         {"0", std::nullopt},
                                                                         {"65536", std::nullopt},
                                                                         {"", std::nullopt},
                                                                         {"-1", std::nullopt},
                                                                         {" 443", std::nullopt},
                                                                         {"0443", 443},
                                                                         {"4e2", std::nullopt},
                                                                         {"99999999999", std::nullopt}};
  for (const auto& [text, port] : cases) EXPECT_EQ(ParsePort(text), port) << text;
}

}  // namespace
}  // namespace orvantis::links

// Base64: subscriptions read in every form they come in; tokens and keys of
// the service read in their one form only.

#include "app/core/base64/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvantis::base64 {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64Lenient, DecodesBothAlphabetsWithOrWithoutPadding) {
  const std::string bytes("\xfb\xff\xbf\x00 ok", 7);
  const std::vector<std::string> forms = {"+/+/ACBvaw==", "-_-_ACBvaw==", "-_-_ACBvaw", "+/-_\r\nAC Bv\taw= ="};
  for (const std::string& form : forms) EXPECT_EQ(decodeLenient(form), bytes) << form;
  EXPECT_EQ(encode(bytes, Alphabet::standard, Padding::with), "+/+/ACBvaw==");
  EXPECT_EQ(encode(bytes, Alphabet::urlSafe, Padding::without), "-_-_ACBvaw");
}

TEST(Base64Lenient, RefusesWhatNoEncoderWrites) {
  for (const char* text : {"QQ=A", "Q", "QUJDR", "QQ===", "QUJD=", "QU:J", "QU*J", "=QUJD"}) {
    EXPECT_EQ(decodeLenient(text), std::nullopt) << text;
  }
}

TEST(Base64, RoundTripsEveryLengthInEveryForm) {
  std::string text;
  for (int length = 0; length < 64; ++length) {
    const std::vector<std::uint8_t> bytes = bytesOf(text);
    EXPECT_EQ(decodeLenient(encode(text, Alphabet::standard, Padding::with)), text);
    EXPECT_EQ(decodeLenient(encode(text, Alphabet::urlSafe, Padding::without)), text);
    EXPECT_EQ(decodeUrlStrict(encode(bytes, Alphabet::urlSafe, Padding::with), Padding::with), bytes);
    EXPECT_EQ(decodeUrlStrict(encode(bytes, Alphabet::urlSafe, Padding::without), Padding::without), bytes);
    text.push_back(static_cast<char>(length * 37 + 200));
  }
}

struct Vector {
  std::vector<std::uint8_t> bytes;
  std::string_view padded;
  std::string_view unpadded;
};

class Base64UrlVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Base64UrlVectors, EncodeAndDecodeBothWays) {
  const Vector& vector = GetParam();
  EXPECT_EQ(encode(vector.bytes, Alphabet::urlSafe, Padding::with), vector.padded);
  EXPECT_EQ(encode(vector.bytes, Alphabet::urlSafe, Padding::without), vector.unpadded);
  EXPECT_EQ(decodeUrlStrict(vector.padded, Padding::with), vector.bytes);
  EXPECT_EQ(decodeUrlStrict(vector.unpadded, Padding::without), vector.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4648, Base64UrlVectors,
    ::testing::Values(  // RFC 4648 section 10
        Vector{bytesOf(""), "", ""}, Vector{bytesOf("f"), "Zg==", "Zg"}, Vector{bytesOf("fo"), "Zm8=", "Zm8"},
        Vector{bytesOf("foo"), "Zm9v", "Zm9v"}, Vector{bytesOf("foob"), "Zm9vYg==", "Zm9vYg"},
        Vector{bytesOf("fooba"), "Zm9vYmE=", "Zm9vYmE"}, Vector{bytesOf("foobar"), "Zm9vYmFy", "Zm9vYmFy"},
        // The two characters where the URL-safe alphabet differs ("+/" elsewhere).
        Vector{{0xFB, 0xFF}, "-_8=", "-_8"}, Vector{{0xFF, 0xFF, 0xFE}, "___-", "___-"}));

TEST(Base64UrlStrict, RefusesEveryOtherForm) {
  const struct {
    std::string_view text;
    Padding padding;
    const char* why;
  } cases[] = {
      {"Zg", Padding::with, "padding missing"},
      {"Zg=", Padding::with, "padding incomplete"},
      {"Z===", Padding::with, "more padding than a group allows"},
      {"Zg==Zm8=", Padding::with, "padding before the end"},
      {"Zh==", Padding::with, "bits past the last byte set"},
      {"Zm9=", Padding::with, "the same with one padding character"},
      {"+/8=", Padding::with, "the standard alphabet"},
      {"Zm 9v", Padding::with, "white space"},
      {"Zm9v\n", Padding::with, "a line end"},
      {"Zg==", Padding::without, "padding where none belongs"},
      {"Zm9vY", Padding::without, "a length no encoder writes"},
      {"Zh", Padding::without, "bits past the last byte set, unpadded"},
      {"+/8", Padding::without, "the standard alphabet, unpadded"},
  };
  for (const auto& row : cases) EXPECT_EQ(decodeUrlStrict(row.text, row.padding), std::nullopt) << row.why;
}

}  // namespace
}  // namespace orvantis::base64

// Base64url with and without padding: the token's alphabet, the key's
// restored padding, and a decoder that reads each text one way only.

#include "app/core/sealed/base64url.h"

#include <gtest/gtest.h>

#include "app/core/sealed/sealed_request.h"

namespace orvantis::sealed {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

struct Encoding {
  std::vector<std::uint8_t> bytes;
  std::string_view padded;
  std::string_view unpadded;
};

class Base64UrlEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(Base64UrlEncoding, EncodesDecodesAndDropsPadding) {
  const Encoding& encoding = GetParam();
  EXPECT_EQ(encodeBase64Url(encoding.bytes), encoding.padded);
  EXPECT_EQ(decodeBase64Url(encoding.padded), encoding.bytes);
  EXPECT_EQ(SealedRequest::unpadded(encoding.padded), encoding.unpadded);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Base64UrlEncoding,
    ::testing::Values(  // RFC 4648 section 10
        Encoding{bytesOf(""), "", ""}, Encoding{bytesOf("f"), "Zg==", "Zg"}, Encoding{bytesOf("fo"), "Zm8=", "Zm8"},
        Encoding{bytesOf("foo"), "Zm9v", "Zm9v"}, Encoding{bytesOf("foob"), "Zm9vYg==", "Zm9vYg"},
        Encoding{bytesOf("fooba"), "Zm9vYmE=", "Zm9vYmE"}, Encoding{bytesOf("foobar"), "Zm9vYmFy", "Zm9vYmFy"},
        // The two characters where the URL-safe alphabet differs ("+/" elsewhere).
        Encoding{{0xFB, 0xFF}, "-_8=", "-_8"}, Encoding{{0xFF, 0xFF, 0xFE}, "___-", "___-"}));

TEST(Base64Url, RefusesTextsThatAreNotStrictBase64Url) {
  for (const std::string_view text : {
           "Zg",        // padding missing
           "Zg=",       // padding incomplete
           "Z===",      // more padding than a group allows
           "Zg==Zm8=",  // padding before the end
           "Zh==",      // bits past the last byte set
           "Zm9=",      // the same with one padding character
           "+/8=",      // the standard alphabet
           "Zm 9v",     // white space
           "Zm9v\n",
       }) {
    EXPECT_FALSE(decodeBase64Url(text).has_value()) << text;
  }
}

TEST(Base64Url, KeyTextGetsOnePaddingCharacterBack) {
  const std::string key(43, 'Q');
  const std::string padded = SealedRequest::padded(key);
  EXPECT_EQ(padded, key + "=");
  EXPECT_EQ(SealedRequest::unpadded(padded), key);
}

}  // namespace
}  // namespace orvantis::sealed

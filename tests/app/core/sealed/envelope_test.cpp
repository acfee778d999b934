// The envelope against answers computed elsewhere, and the refusal of
// service keys whose shared secret anyone could compute.

#include "app/core/sealed/envelope.h"

#include <gtest/gtest.h>

#include "app/core/base64/base64.h"
#include "app/core/sealed/sealed_request.h"
#include "app/core/sealed/sealing_error.h"
#include "tests/app/core/sealed/kat_vectors.h"

namespace orvantis::sealed {
namespace {

using testing::fromHex;

// Seals with the ephemeral key and nonce from kat_vectors.h instead of fresh ones, so that a whole
// token can be compared with a stored one. The known-answer suite passes its plaintexts through
// this helper and checks the layout; the refusal suite gives it bad service keys and expects
// SealingError. The last test goes in through SealedRequest::sealTo instead, with the key as text.
// servicePublic must hold at least kX25519KeySize bytes, because the fixed-size span is built from
// its pointer and does not look at the vector's length.
std::vector<std::uint8_t> sealFixed(const std::vector<std::uint8_t>& servicePublic, std::string_view plaintext) {
  return sealEnvelope(std::span<const std::uint8_t, kX25519KeySize>(servicePublic.data(), kX25519KeySize),
                      std::span<const std::uint8_t, kX25519KeySize>(testing::kEphemeralPrivate.data(), kX25519KeySize),
                      std::span<const std::uint8_t, kGcmNonceSize>(testing::kNonce.data(), kGcmNonceSize), plaintext);
}

struct KnownAnswer {
  std::string_view plaintext;
  std::string_view token;
};

class EnvelopeKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(EnvelopeKnownAnswer, MatchesTheIndependentlyComputedToken) {
  const std::vector<std::uint8_t> envelope = sealFixed(testing::kServicePublic, GetParam().plaintext);

  EXPECT_EQ(base64::encode(envelope, base64::Alphabet::urlSafe, base64::Padding::without), GetParam().token);
  // 60 is the 32-byte key, the 12-byte nonce and the 16-byte GCM tag; the ciphertext is as long as
  // the plaintext. This is an ASSERT because the slices below need 44 bytes.
  ASSERT_EQ(envelope.size(), 60 + GetParam().plaintext.size());
  // This public key is not an input: sealEnvelope has to derive it from the private one.
  EXPECT_EQ(std::vector<std::uint8_t>(envelope.begin(), envelope.begin() + 32), testing::kEphemeralPublic);
  EXPECT_EQ(std::vector<std::uint8_t>(envelope.begin() + 32, envelope.begin() + 44), testing::kNonce);
}

INSTANTIATE_TEST_SUITE_P(Tokens, EnvelopeKnownAnswer,
                         ::testing::Values(KnownAnswer{testing::kLoginPlaintext, testing::kLoginToken},
                                           KnownAnswer{"", testing::kEmptyToken}));

TEST(Envelope, TheServiceKeyTextDecodesToTheRfcKey) {
  // Ties together the key's two forms in kat_vectors.h, text and hex, so that tests using either
  // one mean the same service.
  const auto key = base64::decodeUrlStrict(testing::kServicePublicText, base64::Padding::without);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*key, testing::kServicePublic);
}

// Every encoding of a point of small order: the shared secret is all zeros
// whatever the ephemeral key, so the envelope would be readable by anyone.
class LowOrderServiceKey : public ::testing::TestWithParam<std::string_view> {};

// X25519 clamps the private scalar to a multiple of 8, and the order of these points divides 8, so
// no choice of ephemeral key would help.
TEST_P(LowOrderServiceKey, IsRefused) {
  EXPECT_THROW(sealFixed(fromHex(GetParam()), testing::kLoginPlaintext), SealingError);
}

// The hex is little-endian, so ed ff ... 7f is 2^255 - 19. p and p + 1 are second spellings of 0
// and 1, and the top bit turns a last byte of 57 into d7; a check that knew one spelling of each
// point would miss the others.
INSTANTIATE_TEST_SUITE_P(
    Points, LowOrderServiceKey,
    ::testing::Values("0000000000000000000000000000000000000000000000000000000000000000",  // 0
                      "0100000000000000000000000000000000000000000000000000000000000000",  // 1
                      "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",  // order 8
                      "5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157",  // order 8
                      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // p - 1
                      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // p (= 0)
                      "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // p + 1 (= 1)
                      // The same with the unused top bit set, which X25519 ignores.
                      "0000000000000000000000000000000000000000000000000000000000000080",
                      "0100000000000000000000000000000000000000000000000000000000000080",
                      "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b880",
                      "5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f11d7",
                      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                      "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"));

TEST(Envelope, ALowOrderKeyTextIsRefusedBySeal) {
  // The all-zero point as 43 characters of unpadded base64url.
  EXPECT_THROW(SealedRequest::sealTo(std::string(43, 'A'), "login", {{"email", "a@b.test"}}), SealingError);
}

}  // namespace
}  // namespace orvantis::sealed

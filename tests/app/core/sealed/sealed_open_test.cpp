// Sealed requests opened again by the local service's own envelope code:
// the payload inside, the token's form, freshness of every token, and the
// key compiled into the build.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "app/core/sealed/sealed_request.h"
#include "app/core/sealed/sealing_error.h"
#include "tests/app/core/sealed/kat_vectors.h"
#include "app/core/base64/base64.h"
#include "tools/devservice/key_material.h"
#include "tools/devservice/private_file.h"
#include "tools/devservice/sealed_envelope.h"

namespace orvantis::sealed {
namespace {

namespace devservice = orvantis::devservice;
using nlohmann::ordered_json;

// Seals with the client's SealedRequest and opens with the local service's code, so that the two
// sides are checked against each other. The fixture makes an X25519 key pair for each test;
// publicText turns its public half into the text sealTo takes, and open() uses the private half to
// get the JSON back. tokenBytes looks at the envelope without opening it. The clock helper returns
// whole Unix seconds, the unit the payload's ts is compared in. The tests outside the fixture
// cover malformed keys and the built-in key.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string publicText(EVP_PKEY* key) { return base64::encode(devservice::rawPublicKey(key), base64::Alphabet::urlSafe, base64::Padding::without); }

// The token's bytes; the envelope's layout is E[32] | nonce[12] | sealed text | tag[16].
std::vector<std::uint8_t> tokenBytes(const std::string& token) {
  // Text that does not decode gives an empty vector, so a bad token fails the callers' size
  // checks.
  return base64::decodeUrlStrict(token, base64::Padding::without).value_or(std::vector<std::uint8_t>{});
}

class SealedOpen : public ::testing::Test {
 protected:
  // A token that cannot be opened comes back as JSON null, which is why callers assert is_object()
  // before looking up members. ordered_json keeps the members in the order of the text, and the
  // key-order test depends on that.
  ordered_json open(const std::string& token) const {
    const auto plaintext = devservice::openSealedToken(token, service_.get());
    if (!plaintext) return nullptr;
    return ordered_json::parse(*plaintext);
  }

  devservice::PkeyPtr service_ = devservice::generateKey("X25519");
  const ordered_json login_ = {{"email", "demo@orvantis.test"}, {"password", "orvantis-demo-1"}};
};

TEST_F(SealedOpen, CarriesActionTimeOneTimeNumberAndBodyInOrder) {
  // The clock is read on both sides of the seal and the bounds are inclusive: if a second ends in
  // between, ts may equal either reading.
  const std::int64_t before = now();
  const std::string token = SealedRequest::sealTo(publicText(service_.get()), "login", login_);
  const std::int64_t after = now();

  const ordered_json payload = open(token);
  ASSERT_TRUE(payload.is_object()) << "the service could not open the token";
  std::vector<std::string> keys;
  for (const auto& [key, value] : payload.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"act", "ts", "n", "email", "password"}));
  EXPECT_EQ(payload["act"], "login");
  ASSERT_TRUE(payload["ts"].is_number_integer());
  EXPECT_GE(payload["ts"].get<std::int64_t>(), before);
  EXPECT_LE(payload["ts"].get<std::int64_t>(), after);
  EXPECT_TRUE(std::regex_match(payload["n"].get<std::string>(), std::regex("[0-9a-f]{24}")));
  EXPECT_EQ(payload["email"], login_["email"]);
  EXPECT_EQ(payload["password"], login_["password"]);
}

TEST_F(SealedOpen, TokenIsUnpaddedBase64UrlOfSixtyBytesPlusThePlaintext) {
  // Body lengths that give every remainder of the byte count modulo 3.
  for (const std::string password : {"p", "pa", "pas", "password-of-some-length"}) {
    const std::string token =
        SealedRequest::sealTo(publicText(service_.get()), "login", {{"email", "a@b.test"}, {"password", password}});
    EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9_-]+"))) << token;
    // dump() writes compact JSON in the original order, so for these plain ASCII values it is as
    // long as the sealed plaintext.
    EXPECT_EQ(tokenBytes(token).size(), 60 + open(token).dump().size()) << token;
  }
}

TEST_F(SealedOpen, EverySealHasItsOwnKeyNonceAndOneTimeNumber) {
  const std::string key = publicText(service_.get());
  // Sets drop duplicates, so a size of 3 after three seals proves that no value came up twice.
  std::set<std::vector<std::uint8_t>> ephemeralKeys;
  std::set<std::vector<std::uint8_t>> nonces;
  std::set<std::string> oneTimeNumbers;
  for (int i = 0; i < 3; ++i) {
    const std::string token = SealedRequest::sealTo(key, "login", login_);
    const std::vector<std::uint8_t> bytes = tokenBytes(token);
    // Guards the iterator arithmetic below; an envelope has 60 bytes even around an empty
    // plaintext.
    ASSERT_GE(bytes.size(), 60u);
    ephemeralKeys.emplace(bytes.begin(), bytes.begin() + 32);
    nonces.emplace(bytes.begin() + 32, bytes.begin() + 44);
    const ordered_json payload = open(token);
    ASSERT_TRUE(payload.is_object());
    oneTimeNumbers.insert(payload["n"].get<std::string>());
  }
  EXPECT_EQ(ephemeralKeys.size(), 3u);
  EXPECT_EQ(nonces.size(), 3u);
  EXPECT_EQ(oneTimeNumbers.size(), 3u);
}

TEST_F(SealedOpen, TheKnownAnswerTokenOpensToItsPlaintext) {
  // Checks the opening code against a token computed elsewhere, so that a mistake shared by both
  // sides cannot hide. The PkeyPtr takes ownership of the new key.
  const devservice::PkeyPtr rfcService(EVP_PKEY_new_raw_private_key(
      EVP_PKEY_X25519, nullptr, testing::kServicePrivate.data(), testing::kServicePrivate.size()));
  const auto plaintext = devservice::openSealedToken(testing::kLoginToken, rfcService.get());
  ASSERT_TRUE(plaintext.has_value());
  EXPECT_EQ(*plaintext, testing::kLoginPlaintext);
}

TEST(SealedKey, MalformedServiceKeysAreRefused) {
  // A key is 43 characters: 258 bits, which make 32 bytes and two spare bits. Q is 16 (010000) and
  // leaves the spare bits clear, R is 17 (010001) and sets one; 42 characters give 252 bits, 31
  // bytes and four bits over.
  for (const std::string& key : {
           std::string(),
           std::string(42, 'Q'),         // 31 bytes and a bit
           std::string(44, 'Q'),         // too long
           std::string(43, 'Q') + "=",   // padded already
           std::string(42, 'Q') + "R",   // bits past the 32nd byte set
           std::string(42, 'Q') + "+",   // outside the alphabet
       }) {
    EXPECT_THROW(SealedRequest::sealTo(key, "login", {{"email", "a@b.test"}}), SealingError) << key;
  }
}

#ifdef ORVANTIS_DEV_SERVICE_STATE_DIR
// The dev build compiles in the key of the local service's dev state folder.
TEST(SealedBuiltInKey, SealAndRefreshOpenWithTheDevServicesKey) {
  const auto pem = devservice::readWholeFile(ORVANTIS_DEV_SERVICE_STATE_DIR "/sealing-key.pem");
  ASSERT_TRUE(pem.has_value());
  const devservice::PkeyPtr service = devservice::parsePrivateKeyPem(*pem);

  // seal takes no key argument, so opening succeeds only if the compiled-in public key belongs to
  // this private key.
  const auto login = devservice::openSealedToken(SealedRequest::seal("login", {{"email", "a@b.test"}}), service.get());
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(ordered_json::parse(*login)["email"], "a@b.test");

  const auto refresh = devservice::openSealedToken(SealedRequest::refresh("rt-123"), service.get());
  ASSERT_TRUE(refresh.has_value());
  const ordered_json payload = ordered_json::parse(*refresh);
  EXPECT_EQ(payload["act"], "refresh");
  EXPECT_EQ(payload["refresh_token"], "rt-123");
  // The four are act, ts, n and refresh_token; an extra member would fail here.
  EXPECT_EQ(payload.size(), 4u);
}
#endif

}  // namespace
}  // namespace orvantis::sealed

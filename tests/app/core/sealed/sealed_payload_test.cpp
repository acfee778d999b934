// The plaintext: its exact text and key order, and bodies that would
// overwrite the envelope's own members.

#include "app/core/sealed/sealed_payload.h"

#include <gtest/gtest.h>

#include "app/core/sealed/sealing_error.h"
#include "tests/app/core/sealed/kat_vectors.h"

namespace orvantis::sealed {
namespace {

using nlohmann::ordered_json;

// Compares the plaintext as exact text, not as parsed JSON, since key order and escaping are part
// of what is sealed. The time and the one-time number are arguments, so the expected text can be
// fixed; the refusal tests expect SealingError for each bad body.
TEST(SealedPayload, IsTheKnownAnswerPlaintext) {
  const ordered_json body = {{"email", "demo@orvantis.test"}, {"password", "orvantis-demo-1"}};
  EXPECT_EQ(sealedPayloadText("login", 1700000000, "00112233445566778899aabb", body), testing::kLoginPlaintext);
}

TEST(SealedPayload, KeepsTheBodysOrderAndValuesAfterTheEnvelopeMembers) {
  // zeta before email and y before x would expose any sorting of keys. The parsed name holds real
  // quotes, which must be escaped again on output, while its Cyrillic letters stay as they are.
  const ordered_json body = ordered_json::parse(
      R"({"zeta":1,"email":"a@b.test","nested":{"y":[1,2],"x":null},"accept_terms":true,"name":"Ёлка \"q\""})");
  EXPECT_EQ(sealedPayloadText("register", -5, "ab", body),
            R"({"act":"register","ts":-5,"n":"ab","zeta":1,"email":"a@b.test","nested":{"y":[1,2],"x":null},)"
            R"("accept_terms":true,"name":"Ёлка \"q\""})");
}

TEST(SealedPayload, RefusesBodiesThatWouldReplaceTheEnvelopeMembers) {
  for (const char* reserved : {"act", "ts", "n"}) {
    const ordered_json body = {{"email", "a@b.test"}, {reserved, "0"}};
    EXPECT_THROW(sealedPayloadText("login", 1, "00", body), SealingError) << reserved;
  }
}

TEST(SealedPayload, RefusesBodiesThatAreNotObjects) {
  for (const ordered_json& body : {ordered_json(nullptr), ordered_json::array({1}), ordered_json("text")}) {
    EXPECT_THROW(sealedPayloadText("login", 1, "00", body), SealingError) << body.dump();
  }
}

TEST(SealedPayload, RefusesTextThatIsNotUtf8) {
  // The bytes ff and fe occur in no valid UTF-8. By default nlohmann's dump rejects them with its
  // own exception type, but the caller has to get SealingError.
  const ordered_json body = {{"password", std::string("\xff\xfe")}};
  EXPECT_THROW(sealedPayloadText("login", 1, "00", body), SealingError);
}

}  // namespace
}  // namespace orvantis::sealed

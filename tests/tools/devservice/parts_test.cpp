// The service's pieces on their own: request parsing, opening sealed tokens
// made by the client-side sealer, replay defence, fault rules, routing, the
// canonical form the update manifest is signed over, generated installers.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/core/base64/base64.h"
#include "tests/tools/devservice/test_sealer.h"
#include "tools/devservice/fault_plan.h"
#include "tools/devservice/http_request_parser.h"
#include "tools/devservice/key_material.h"
#include "tools/devservice/router.h"
#include "tools/devservice/sealed_envelope.h"
#include "tools/devservice/sealed_freshness.h"
#include "tools/devservice/update_manifest.h"
#include "tools/devservice/update_release.h"

namespace orvantis::devservice {
namespace {

TEST(CanonicalJson, SortsKeysByUtf16CodeUnitsAtEveryDepth) {
  const struct {
    const char* document;
    const char* canonical;
  } cases[] = {
      {R"({"b": 1, "a": [true, null, 1.5, "x y"]})", R"({"a":[true,null,1.5,"x y"],"b":1})"},
      {R"({"z": {"d": {}, "c": []}, "Z": 0})", R"({"Z":0,"z":{"c":[],"d":{}}})"},
      {R"([{"b": 1, "a": 2}, "\u00e9\n"])", "[{\"a\":2,\"b\":1},\"\xC3\xA9\\n\"]"},
      // U+1F600 is the surrogate pair D83D DE00: before U+FB01 in UTF-16,
      // after it in UTF-8.
      {"{\"\xEF\xAC\x81\":1,\"\xF0\x9F\x98\x80\":2}", "{\"\xF0\x9F\x98\x80\":2,\"\xEF\xAC\x81\":1}"},
  };
  for (const auto& testCase : cases) {
    // Parsed as ordered_json, which keeps the members as written, so the sorting seen here is
    // canonicalJson's own work. Plain nlohmann::json would already have sorted the keys by their
    // bytes.
    EXPECT_EQ(canonicalJson(nlohmann::ordered_json::parse(testCase.document)), testCase.canonical) << testCase.document;
  }
}

// Two requests in one stream, the second starting right behind the five body bytes of the first. A
// parser that misjudged the body's length would spoil the second one.
TEST(HttpRequestParser, TakesRequestsSplitAnywhereAndKeepsPipelinedOnes) {
  const std::string wire =
      "POST /api/v1/public/auth/login?x=1 HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nCookie: a=b\r\n\r\nhello"
      "GET /status.json HTTP/1.1\r\nHost: a\r\n\r\n";
  // Cuts the stream at 0, 7, 14 and so on. At 0 the first piece is empty, which must be neither a
  // request nor an error.
  for (std::size_t split = 0; split <= wire.size(); split += 7) {
    HttpRequestParser parser;
    parser.feed(wire.substr(0, split));
    // Requests are drained between the two pieces too, so asking for a request while half of one
    // has arrived must lose nothing.
    std::vector<HttpRequest> requests;
    while (auto request = parser.next()) requests.push_back(*request);
    parser.feed(wire.substr(split));
    while (auto request = parser.next()) requests.push_back(*request);
    ASSERT_EQ(requests.size(), 2u) << "split at " << split;
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/v1/public/auth/login");
    EXPECT_EQ(requests[0].query, "x=1");
    EXPECT_EQ(requests[0].body, "hello");
    // Asked for in lower case although the wire says "Cookie": header names are matched without
    // regard to case.
    EXPECT_EQ(requests[0].header("cookie"), "a=b");
    EXPECT_EQ(requests[1].path, "/status.json");
    EXPECT_TRUE(requests[1].body.empty());
    EXPECT_FALSE(parser.error());
  }
}

// Two rows are refused early: 413 follows from the declared length with no body sent, and 431 from
// 40960 characters of target although the head has not ended. "12x" must not be read as 12.
TEST(HttpRequestParser, RefusesMalformedRequestsWithTheirStatus) {
  const struct {
    std::string wire;
    int status;
  } cases[] = {
      {"GET /a\r\n\r\n", 400},
      {"GET a HTTP/1.1\r\n\r\n", 400},
      {"GET /a HTTP/2.0\r\n\r\n", 505},
      {"GET /a HTTP/1.1\r\nno colon here\r\n\r\n", 400},
      {"POST /a HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", 400},
      {"POST /a HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", 413},
      {"POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"GET /" + std::string(40 * 1024, 'a'), 431},
  };
  for (const auto& testCase : cases) {
    HttpRequestParser parser;
    parser.feed(testCase.wire);
    EXPECT_FALSE(parser.next()) << testCase.wire.substr(0, 40);
    // Checked after next(), which gives no request for such input; the status to answer with is
    // read from error().
    EXPECT_EQ(parser.error(), testCase.status) << testCase.wire.substr(0, 40);
  }
}

// Each test gets a key pair of its own. The private key must be declared before the public text,
// since members are initialized in the order of declaration.
class SealedEnvelope : public ::testing::Test {
 protected:
  PkeyPtr serviceKey = generateKey("X25519");
  std::string publicKey = base64::encode(rawPublicKey(serviceKey.get()), base64::Alphabet::urlSafe, base64::Padding::without);
};

TEST_F(SealedEnvelope, OpensWhatTheClientSealerSealed) {
  // An empty text, an ordinary one and one of 5000 bytes. The empty one matters because its result
  // has to differ from a refusal: a present but empty text.
  for (const std::string& plaintext : {std::string(), std::string("{\"act\":\"login\"}"), std::string(5000, 'x')}) {
    const std::string token = testing::sealForService(publicKey, plaintext);
    // The token is put into a URL path as it is, so it must hold neither padding nor "+" and "/".
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(openSealedToken(token, serviceKey.get()), plaintext);
  }
}

TEST_F(SealedEnvelope, RefusesAlteredTruncatedOrForeignTokens) {
  const std::string token = testing::sealForService(publicKey, "{\"act\":\"login\",\"ts\":1}");
  // Works on a copy and leaves the token intact for the other rows. The new character stays within
  // the alphabet, so the change reaches the decoded bytes instead of failing as bad base64.
  auto flipped = [&](std::size_t position) {
    std::string altered = token;
    altered[position] = altered[position] == 'A' ? 'B' : 'A';
    return altered;
  };
  const PkeyPtr otherKey = generateKey("X25519");
  // Four characters carry three bytes, so character 3 falls in byte 2, character 50 in byte 37 and
  // character 62 in bytes 46 and 47; the row names tell the field meant, and a change to the
  // frame's layout would move them. The tag is hit three from the end because the last character
  // may hold bits that belong to no byte. The last row is a sound token that needs another private
  // key.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"ephemeral key", flipped(3)},
      {"nonce", flipped(50)},
      {"ciphertext", flipped(62)},
      {"tag", flipped(token.size() - 3)},
      {"truncated tag", token.substr(0, token.size() - 4)},
      {"shorter than the frame", token.substr(0, 70)},
      {"padding added", token + "="},
      {"standard alphabet", token + "+/"},
      {"sealed to another key", testing::sealForService(base64::encode(rawPublicKey(otherKey.get()), base64::Alphabet::urlSafe, base64::Padding::without), "{}")},
  };
  for (const auto& [name, altered] : cases) EXPECT_FALSE(openSealedToken(altered, serviceKey.get())) << name;
}

TEST(SealedFreshnessTest, AcceptsEachNumberOnceWithinTheWindow) {
  // The time is passed to admit() and not read from a clock, so the edges can be tested to the
  // second.
  const std::int64_t now = 1'800'000'000;
  // The steps build on one another, so their order counts. A number stays used even under another
  // timestamp, and 300 s either way is still accepted while 301 s is not. In the last step "a" is
  // both used and out of the window, and stale is the verdict that wins.
  const struct {
    std::int64_t timestamp;
    const char* nonce;
    SealedFreshness::Verdict verdict;
  } steps[] = {
      {now, "a", SealedFreshness::Verdict::fresh},
      {now, "a", SealedFreshness::Verdict::replayed},
      {now - 10, "a", SealedFreshness::Verdict::replayed},
      {now - 300, "b", SealedFreshness::Verdict::fresh},
      {now + 300, "c", SealedFreshness::Verdict::fresh},
      {now - 301, "d", SealedFreshness::Verdict::stale},
      {now + 301, "e", SealedFreshness::Verdict::stale},
      {now + 301, "a", SealedFreshness::Verdict::stale},
  };
  // One object for the whole table, because it is what remembers the numbers already seen.
  SealedFreshness freshness;
  for (const auto& step : steps) {
    EXPECT_EQ(freshness.admit(step.timestamp, step.nonce, now), step.verdict) << step.nonce << " " << step.timestamp;
  }
}

TEST(FaultRules, RefusesRulesThatCannotBeCarriedOut) {
  // All rows are well-formed JSON, so the exception has to come from the rule checks. They cover
  // values out of range or of the wrong type, members that contradict each other such as "endless"
  // with "length", and a misspelt member, which would otherwise leave a rule that silently does
  // nothing.
  const char* cases[] = {
      R"({"faults": {}})",
      R"([{"route": "*", "status": 700}])",
      R"([{"status": "503"}])",
      R"([{"host": "control", "status": 503}])",
      R"([{"host": "elsewhere", "status": 503}])",
      R"([{"refuse": true}])",
      R"([{"host": "cdn", "refuse": true, "route": "/status.json"}])",
      R"([{"location": "https://127.0.0.1/", "status": 200}])",
      R"([{"times": 0, "status": 500}])",
      R"([{"delay_ms": -1}])",
      R"([{"stauts": 500}])",
      R"([{"length": "unknown"}])",
      R"([{"length": -1}])",
      R"([{"length": "70000"}])",
      R"([{"extra_bytes": -1}])",
      R"([{"stall_after_bytes": -5}])",
      R"([{"bytes_per_second": 0}])",
      R"([{"endless": "yes"}])",
      R"([{"endless": true, "length": 10}])",
      R"([{"endless": true, "stall_after_bytes": 10}])",
      R"([{"endless": true, "extra_bytes": 10}])",
      R"([{"stall": true, "stall_after_bytes": 10}])",
      R"([{"reset": true, "length": "none"}])",
      R"([{"host": "cdn", "refuse": true, "bytes_per_second": 10}])",
  };
  for (const char* text : cases) {
    EXPECT_THROW(parseFaultRules(nlohmann::json::parse(text)), std::invalid_argument) << text;
  }
}

// The first rule is good for two requests, the second names no host, and the third refuses a whole
// host, which is asked through refuses() and not through take().
TEST(FaultRules, MatchHostMethodAndRouteAndRunOutAfterTheirTimes) {
  FaultPlan plan;
  plan.replace(parseFaultRules(nlohmann::json::parse(R"([
    {"host": "cdn", "route": "/sub/{code}", "status": 503, "times": 2},
    {"method": "POST", "route": "/api/v1/public/auth/login", "reset": true},
    {"host": "primary", "refuse": true}
  ])")));
  // Wrong host for the first rule. The miss must not use up one of its two times, as the next two
  // calls show.
  EXPECT_FALSE(plan.take(HostRole::primary, "GET", "/sub/{code}", "/sub/x"));
  // The paths differ but the route pattern is the same, so both calls draw on one count; with two
  // times used, the third call finds nothing.
  EXPECT_TRUE(plan.take(HostRole::cdn, "GET", "/sub/{code}", "/sub/x"));
  EXPECT_TRUE(plan.take(HostRole::cdn, "GET", "/sub/{code}", "/sub/y"));
  EXPECT_FALSE(plan.take(HostRole::cdn, "GET", "/sub/{code}", "/sub/z"));
  // The path fits the second rule but the method does not.
  EXPECT_FALSE(plan.take(HostRole::cdn, "GET", "/api/v1/public/auth/login", "/api/v1/public/auth/login"));
  // A rule without a host applies to any; here it is the CDN.
  const auto reset = plan.take(HostRole::cdn, "POST", "/api/v1/public/auth/login", "/api/v1/public/auth/login");
  ASSERT_TRUE(reset);
  EXPECT_TRUE(reset->reset);
  EXPECT_TRUE(plan.refuses(HostRole::primary));
  EXPECT_FALSE(plan.refuses(HostRole::cdn));
}

TEST(FaultRules, BodyShapesAreShownAsGiven) {
  // A described rule fills in "*" for a missing host or route and puts its members in a fixed
  // order, whatever the order given: "times" moves behind "delay_ms" and "stall_after_bytes" in
  // the last row. A length or stall of 0 is a real setting and must not vanish as if it were
  // unset.
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {R"({"host":"primary","route":"/dl/a.exe","length":"none"})",
       R"({"host":"primary","route":"/dl/a.exe","length":"none"})"},
      {R"({"length":0,"extra_bytes":3})", R"({"host":"*","route":"*","length":0,"extra_bytes":3})"},
      {R"({"route":"/dl/a.exe","status":404,"endless":true,"bytes_per_second":100})",
       R"({"host":"*","route":"/dl/a.exe","status":404,"endless":true,"bytes_per_second":100})"},
      {R"({"route":"/dl/a.exe","times":1,"stall_after_bytes":0,"delay_ms":5})",
       R"({"host":"*","route":"/dl/a.exe","delay_ms":5,"stall_after_bytes":0,"times":1})"},
  };
  for (const auto& testCase : cases) {
    // The parser takes a list of rules, so the single rule is wrapped in an array.
    const std::vector<FaultRule> parsed =
        parseFaultRules(nlohmann::json::array({nlohmann::json::parse(testCase.given)}));
    ASSERT_EQ(parsed.size(), 1u) << testCase.given;
    EXPECT_EQ(parsed[0].describe().dump(), testCase.shown);
    // True for the zero values too: an announced length of 0 still changes how the body is sent.
    EXPECT_TRUE(parsed[0].shape.shapes()) << testCase.given;
  }
}

TEST(RouterTest, PrefersLiteralRoutesAndTellsMissingFromWrongMethod) {
  Router router;
  // Makes a handler that answers with its own name, so the body tells which route was chosen.
  auto named = [](const char* name) {
    return [name](const RouteCall&) { return HttpResponse{200, {}, name}; };
  };
  // The pattern is added before the literal route that it also matches, so choosing
  // "/generate_204" below cannot be the result of the order of adding.
  router.add({"GET", "/{code}", {HostRole::subscription}, named("code")});
  router.add({"GET", "/generate_204", {HostRole::subscription, HostRole::primary}, named("204")});
  router.add({"POST", "/a/{id}/accept", {HostRole::primary}, named("accept")});
  const struct {
    const char* method;
    const char* path;
    HostRole host;
    // Text is the name of the handler that must be found; a number is the status for a request
    // that no route takes.
    std::variant<std::string, int> expected;
  } cases[] = {
      {"GET", "/generate_204", HostRole::subscription, std::string("204")},
      {"GET", "/abc", HostRole::subscription, std::string("code")},
      {"GET", "/abc", HostRole::primary, 404},
      {"GET", "/", HostRole::subscription, 404},
      {"GET", "/a/7/accept", HostRole::primary, 405},
      {"POST", "/a/7/accept", HostRole::primary, std::string("accept")},
      {"POST", "/a/7/accept/more", HostRole::primary, 404},
  };
  // Left empty: the handlers ignore the call they are given.
  const HttpRequest request;
  for (const auto& testCase : cases) {
    const auto found = router.find(testCase.method, testCase.path, testCase.host);
    if (const int* status = std::get_if<int>(&testCase.expected)) {
      ASSERT_TRUE(std::holds_alternative<int>(found)) << testCase.path;
      EXPECT_EQ(std::get<int>(found), *status) << testCase.path;
    } else {
      ASSERT_TRUE(std::holds_alternative<RouteMatch>(found)) << testCase.path;
      const RouteMatch& match = std::get<RouteMatch>(found);
      EXPECT_EQ(match.route->handler(RouteCall{request, match.params, testCase.host}).body,
                std::get<std::string>(testCase.expected));
    }
  }
}

TEST(UpdateRelease, GeneratedInstallersAreTheSameInEveryRunAndDifferByPath) {
  // Returns a copy of the entry, so it stays valid after the parsed release is gone.
  const auto generated = [](const char* path, int size) {
    const nlohmann::ordered_json section = {{"windows", {{"path", path}, {"generate", size}}}};
    return parseUpdateRelease(section)->entries.at(0);
  };
  const UpdateEntry entry = generated("/dl/a.exe", 1001);
  EXPECT_EQ(entry.bytes.size(), 1001u);
  // Compares two separate generations, so the bytes must depend on nothing but the path and the
  // size.
  EXPECT_EQ(entry.bytes, generated("/dl/a.exe", 1001).bytes);
  // Pinned: tests elsewhere may state this hash to publish a matching one.
  EXPECT_EQ(entry.published.value("sha256", ""), "357e8733609d78bda4e22b2d459e1f99fbb33277fa04e3fb61e58e209af4e5c2");
  EXPECT_NE(entry.bytes, generated("/dl/b.exe", 1001).bytes);
  // A size of 0 gives an empty installer and not a failure.
  EXPECT_TRUE(generated("/dl/a.exe", 0).bytes.empty());
  // Counts the distinct byte values. 1001 well-mixed bytes reach most of the 256 possible ones,
  // whereas a repeated short pattern would stay far below 200.
  std::set<char> values(entry.bytes.begin(), entry.bytes.end());
  EXPECT_GT(values.size(), 200u) << "not a filler";
}

}  // namespace
}  // namespace orvantis::devservice

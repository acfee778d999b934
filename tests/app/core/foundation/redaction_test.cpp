// What leaves a text before it is logged: subscription links, bearer tokens
// and UUIDs, in that order, and nothing else.

#include "app/core/foundation/redaction.h"

#include <gtest/gtest.h>

namespace orvantis::security {
namespace {

// Runs one redaction function over tables of texts and their expected results, under a given set
// of service hosts. Every table goes through one helper, which compares the whole output, so a
// case pins down both what is removed and what must remain around it. A case whose two texts are
// equal states that nothing may be touched. Besides links to the service, the tables cover bearer
// tokens, credentials in proxy links, cookies, JSON passwords, sealed paths and UUIDs.
const ServiceHosts kHosts{.cdn = "cdn.orvantis.example", .subscription = "sub.orvantis.example", .siteDomain = "orvantis.example"};
// Here the port is part of the host text. The subscription and site entries share an address, and
// the cdn and site entries share a port.
const ServiceHosts kDevHosts{.cdn = "127.0.0.2:47443", .subscription = "127.0.0.1:47444", .siteDomain = "127.0.0.1:47443"};

struct RedactionCase {
  const char* text;
  const char* redacted;
};

// EXPECT_EQ lets the remaining cases run after a failure. All cases fail on the same source line,
// so the input text is printed to tell them apart.
void expectRedactions(const ServiceHosts& hosts, std::initializer_list<RedactionCase> cases) {
  for (const RedactionCase& testCase : cases) {
    EXPECT_EQ(redactSensitive(QString::fromUtf8(testCase.text), hosts).toStdString(), testCase.redacted)
        << testCase.text;
  }
}

TEST(RedactSensitive, SubscriptionLinksKeepOnlySchemeAndHost) {
  expectRedactions(kHosts,
                   {
                       {"GET https://sub.orvantis.example/AbC123 failed",
                        "GET https://sub.orvantis.example/<redacted> failed"},
                       {"https://cdn.orvantis.example/sub/AbC123?x=1#f", "https://cdn.orvantis.example/<redacted>"},
                       {"HTTPS://SUB.ORVANTIS.EXAMPLE/AbC123", "HTTPS://SUB.ORVANTIS.EXAMPLE/<redacted>"},
                       {"url=\"https://sub.orvantis.example/a\" next",
                        "url=\"https://sub.orvantis.example/<redacted>\" next"},
                       {"'https://sub.orvantis.example/a'", "'https://sub.orvantis.example/<redacted>'"},
                       {"<https://sub.orvantis.example/a>", "<https://sub.orvantis.example/<redacted>>"},
                       {"https://sub.orvantis.example/a\thttps://cdn.orvantis.example/sub/b",
                        "https://sub.orvantis.example/<redacted>\thttps://cdn.orvantis.example/<redacted>"},
                       {"https://sub.orvantis.example", "https://sub.orvantis.example/<redacted>"},
                       // A longer host that starts like the service's loses its rest too.
                       {"https://sub.orvantis.example.evil.example/x", "https://sub.orvantis.example/<redacted>"},
                   });
}

TEST(RedactSensitive, OtherLinksStay) {
  // The host decides, not the shape of the path: a foreign /sub/AbC123 stays, and so does a link
  // to the siteDomain host.
  expectRedactions(kHosts, {
                               {"https://orvantis.example/updates.json", "https://orvantis.example/updates.json"},
                               {"https://evil.example/sub/AbC123", "https://evil.example/sub/AbC123"},
                               {"no links here", "no links here"},
                               {"", ""},
                           });
}

TEST(RedactSensitive, DevHostsWithPorts) {
  expectRedactions(kDevHosts, {
                                  {"https://127.0.0.1:47444/AbC123", "https://127.0.0.1:47444/<redacted>"},
                                  {"https://127.0.0.2:47443/sub/AbC123", "https://127.0.0.2:47443/<redacted>"},
                                  // The dots of an address are not wildcards.
                                  {"https://127x0x0x1:47444/AbC123", "https://127x0x0x1:47444/AbC123"},
                              });
}

TEST(RedactSensitive, BearerTokensLoseTheTokenOnly) {
  // The word is matched in any case, with or without a header name before it, and the spacing
  // after it survives. Dots and hyphens belong to the token, while a space, comma or semicolon
  // ends it, so "abc, then" becomes "<redacted>, then".
  expectRedactions(kHosts, {
                               {"Authorization: Bearer abc.def-ghi", "Authorization: Bearer <redacted>"},
                               {"authorization:bearer   abc", "authorization:bearer   <redacted>"},
                               {"AUTHORIZATION :  BEARER abc", "AUTHORIZATION :  BEARER <redacted>"},
                               {"sent Bearer abc, then", "sent Bearer <redacted>, then"},
                               {"bearer abc;next", "bearer <redacted>;next"},
                               {"Bearer a Bearer b", "Bearer <redacted> Bearer <redacted>"},
                               {"Bearer", "Bearer"},  // no token to remove
                           });
}

TEST(RedactSensitive, EverySecretShape) {
  // In most proxy links only the part between :// and @ goes, so the server stays readable;
  // without an @ the vless link is left alone. The vmess link has no such part and loses
  // everything up to the space. A cookie value ends at the semicolon, and a JSON password ends at
  // its closing quote, not at an escaped one: p\"w is removed whole.
  expectRedactions(kHosts,
                   {
                       {"vless://a1b2c3@203.0.113.5:443?security=tls#Amsterdam",
                        "vless://<redacted>@203.0.113.5:443?security=tls#Amsterdam"},
                       {"trojan://p%40ss-word@host.example:443", "trojan://<redacted>@host.example:443"},
                       {"ss://YWVzLTI1Ni1nY206c2VjcmV0@1.2.3.4:8388#x", "ss://<redacted>@1.2.3.4:8388#x"},
                       {"HY2://secret@h:1", "HY2://<redacted>@h:1"},
                       {"vmess://eyJhZGQiOiJ4In0= tail", "vmess://<redacted> tail"},
                       {"vless://host-without-credential:443", "vless://host-without-credential:443"},
                       {"Cookie: access_token=abc.def; refresh_token=ghi", "Cookie: access_token=<redacted>; "
                                                                           "refresh_token=<redacted>"},
                       {R"({"email":"a@b.c","password":"p\"w"})", R"({"email":"a@b.c","password":"<redacted>"})"},
                       {R"j("Password" : "x y")j", R"j("Password" : "<redacted>")j"},
                       {"GET /api/v1/public/sealed/eyJ2IjoxfQ.abc_-9 -> 401", "GET /api/v1/public/sealed/<redacted> -> 401"},
                   });
}

TEST(RedactSensitive, UuidsOfVersionsOneToFive) {
  // The version is the first digit of the third group and the variant the first digit of the
  // fourth: 42d3 with a456 matches, while 62d3 or c456 does not.
  expectRedactions(kHosts,
                   {
                       {"id 123e4567-e89b-42d3-a456-426614174000 ok", "id <redacted> ok"},
                       {"ID 123E4567-E89B-12D3-B456-426614174000", "ID <redacted>"},
                       {"(123e4567-e89b-52d3-8456-426614174000)", "(<redacted>)"},
                       // Not a UUID of those versions and variants, or inside a longer word.
                       {"123e4567-e89b-62d3-a456-426614174000", "123e4567-e89b-62d3-a456-426614174000"},
                       {"123e4567-e89b-42d3-c456-426614174000", "123e4567-e89b-42d3-c456-426614174000"},
                       {"x123e4567-e89b-42d3-a456-426614174000", "x123e4567-e89b-42d3-a456-426614174000"},
                   });
}

TEST(RedactSensitive, AppliesTheRulesInOrder) {
  // Each secret must leave exactly one marker, so a later rule may not add to or damage what an
  // earlier one wrote. The last case has three different secrets in one text and expects three
  // markers.
  expectRedactions(
      kHosts,
      {
          // The link rule takes the whole path, UUID included.
          {"https://sub.orvantis.example/123e4567-e89b-42d3-a456-426614174000",
           "https://sub.orvantis.example/<redacted>"},
          // The bearer rule takes a UUID token before the UUID rule sees it.
          {"Bearer 123e4567-e89b-42d3-a456-426614174000", "Bearer <redacted>"},
          {"GET https://cdn.orvantis.example/sub/k Authorization: Bearer t device=123e4567-e89b-42d3-a456-426614174000",
           "GET https://cdn.orvantis.example/<redacted> Authorization: Bearer <redacted> device=<redacted>"},
      });
}

}  // namespace
}  // namespace orvantis::security

// The matching rules and the stored form of a cookie.

#include <gtest/gtest.h>

#include "app/core/cookies/cookie_rules.h"
#include "app/core/cookies/stored_cookie.h"

namespace orvantis::cookies {
namespace {

// Checks the host, path and origin functions and StoredCookie on literal inputs, with no jar or
// storage behind them. Most tests walk a table and print the failing row's input; times are fixed
// constants, so the running clock doesn't decide creation or expiry checks. This helper reads
// Latin-1, which is why the Cyrillic host further down is built without it.
QUrl Url(const char* text) { return QUrl(QString::fromLatin1(text)); }

TEST(CookieRules, DomainMatching) {
  const struct {
    const char* host;
    const char* domain;
    bool matches;
  } cases[] = {
      {"example.com", "example.com", true},
      {"www.example.com", "example.com", true},
      {"a.b.example.com", "example.com", true},
      {"badexample.com", "example.com", false},
      {"example.com", "www.example.com", false},
      {"example.com.evil.net", "example.com", false},
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "0.0.1", false},
      {"::1", "::1", true},
      {"example.com", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(domainMatches(QString::fromLatin1(c.host), QString::fromLatin1(c.domain)), c.matches)
        << c.host << " / " << c.domain;
  }
}

// A prefix counts only if it ends at a slash: /api covers /api/v1 but not /apix, and /api/ doesn't
// cover /api itself. Case matters, unlike in hosts.
TEST(CookieRules, PathMatching) {
  const struct {
    const char* request;
    const char* cookie;
    bool matches;
  } cases[] = {
      {"/", "/", true},         {"/api", "/", true},         {"/api", "/api", true},
      {"/api/", "/api", true},  {"/api/v1", "/api", true},   {"/apix", "/api", false},
      {"/api", "/api/", false}, {"/api/x", "/api/", true},   {"/", "/api", false},
      {"/API", "/api", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathMatches(QString::fromLatin1(c.request), QString::fromLatin1(c.cookie)), c.matches)
        << c.request << " / " << c.cookie;
  }
}

// Takes the path up to its last slash, without that slash, and falls back to / when nothing is
// left: /api/v1/login gives /api/v1, /login gives /. Slashes in the query don't count.
TEST(CookieRules, DefaultPath) {
  const struct {
    const char* url;
    const char* path;
  } cases[] = {
      {"https://h/", "/"},
      {"https://h", "/"},
      {"https://h/login", "/"},
      {"https://h/api/v1/login", "/api/v1"},
      {"https://h/api/v1/", "/api/v1"},
      {"https://h/api/v1/login?next=/a/b", "/api/v1"},
  };
  for (const auto& c : cases) EXPECT_EQ(defaultPath(Url(c.url)), QLatin1String(c.path)) << c.url;
}

// Same origin means equal scheme, host and port, with a default port filled in first: 443 for
// https, 80 for http. Hosts compare without case.
TEST(CookieRules, OriginsAndHosts) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"https://h.example/x", "https://h.example/y?z", true},
      {"https://h.example/", "https://h.example:443/", true},
      {"https://H.Example/", "https://h.example/", true},
      {"https://h.example/", "https://h.example:8443/", false},
      {"https://h.example/", "http://h.example/", false},
      {"http://h.example/", "http://h.example:80/", true},
      {"https://h.example/", "https://x.h.example/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sameOrigin(Url(c.a), Url(c.b)), c.same) << c.a << " / " << c.b;
  // International names are turned into their ASCII form, and IPv6 addresses lose their brackets,
  // so one host has one spelling as a key.
  EXPECT_EQ(canonicalHost(QUrl(QStringLiteral("https://Пример.РФ/"))), QStringLiteral("xn--e1afmkfd.xn--p1ai"));
  EXPECT_EQ(canonicalHost(Url("https://[::1]:8443/")), QStringLiteral("::1"));
}

TEST(StoredCookieForm, RoundTripsEveryAttributeAndTheCreationTime) {
  const QDateTime created = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
  const char* headers[] = {
      "a=1",
      "b=x; Domain=example.com; Path=/api; Secure; HttpOnly; Expires=Wed, 01 Jan 2031 10:00:00 GMT",
      "c=value;_crt=inside",
  };
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(header);
    ASSERT_EQ(parsed.size(), 1);
    const std::optional<StoredCookie> stored = StoredCookie::normalized(parsed.front(), created);
    ASSERT_TRUE(stored);
    // Compares name, domain and path, so the fields below are what is left to check.
    EXPECT_TRUE(stored->cookie.hasSameIdentifier(parsed.front()));
    EXPECT_EQ(stored->cookie.value(), parsed.front().value());
    EXPECT_EQ(stored->cookie.isSecure(), parsed.front().isSecure());
    EXPECT_EQ(stored->cookie.isHttpOnly(), parsed.front().isHttpOnly());
    EXPECT_EQ(stored->cookie.expirationDate(), parsed.front().expirationDate());
    EXPECT_EQ(stored->created, created);
    // The creation time goes last, in milliseconds. The third header carries a _crt of its own,
    // which must not take its place.
    EXPECT_TRUE(stored->serialized().endsWith(QStringLiteral(";_crt=1700000000123")));
  }
  // Without a numeric creation time the text is refused as a whole; no default time is made up.
  for (const char* broken : {"a=1", "a=1;_crt=soon", ""}) {
    EXPECT_FALSE(StoredCookie::parse(QString::fromLatin1(broken))) << broken;
  }
}

TEST(StoredCookieForm, ExpiryIsInclusiveAndSessionCookiesNeverExpire) {
  // 2000000000 seconds is 18 May 2033 03:33:20 UTC. A cookie expiring at :20 is already gone at
  // that moment, one expiring at :21 is still alive.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
  const struct {
    const char* header;
    bool expired;
  } cases[] = {
      {"a=1", false},
      {"a=1; Expires=Wed, 18 May 2033 03:33:21 GMT", false},  // one second after now
      {"a=1; Expires=Wed, 18 May 2033 03:33:20 GMT", true},   // exactly now
      {"a=1; Max-Age=0", true},
  };
  for (const auto& c : cases) {
    const StoredCookie cookie{QNetworkCookie::parseCookies(c.header).front(), now};
    EXPECT_EQ(cookie.expired(now), c.expired) << c.header;
  }
}

}  // namespace
}  // namespace orvantis::cookies

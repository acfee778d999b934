// The jar over the real secure storage: which cookies go where, expiry,
// order, persistence, and legacy plain entries.

#include "app/core/cookies/cookie_jar_error.h"
#include "app/core/cookies/plain_cookie_files.h"
#include "app/core/secrets/state_error.h"
#include "tests/app/core/cookies/cookie_test_support.h"

namespace orvantis::cookies::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using CookieJarTest = CookieStorageTest;

TEST_F(CookieJarTest, CookiesGoWhereTheRulesSay) {
  const struct {
    // The answering URL. Its host is the cookie's host when no Domain is given, and its path up to
    // the last slash is the default path: /api/v1/login gives /api/v1, while /login gives /.
    const char* from;
    // A Domain must equal the answering host or be a parent of it, with a leading dot and letter
    // case ignored. Otherwise the whole cookie is refused rather than kept as host-only. A bare
    // "com" is refused, but localhost may name itself; an IP address has no parents, so 0.0.1 does
    // not cover 127.0.0.1. A Path without a leading slash is dropped in favour of the default
    // path.
    const char* setCookie;
    // A path matches on whole segments: /api covers /api/v1 but not /apix, and /api/ does not
    // cover /api.
    const char* request;
    bool sent;
  } cases[] = {
      // Host-only cookies: that host only.
      {"https://api.example.com/", "a=1", "https://api.example.com/", true},
      {"https://api.example.com/", "a=1", "https://x.api.example.com/", false},
      {"https://api.example.com/", "a=1", "https://example.com/", false},
      // Domain cookies: the domain and every name under it.
      {"https://api.example.com/", "a=1; Domain=example.com", "https://example.com/", true},
      {"https://api.example.com/", "a=1; Domain=example.com", "https://www.example.com/", true},
      {"https://api.example.com/", "a=1; Domain=.example.com", "https://x.api.example.com/", true},
      {"https://api.example.com/", "a=1; Domain=EXAMPLE.com", "https://www.example.com/", true},
      {"https://api.example.com/", "a=1; Domain=example.com", "https://badexample.com/", false},
      {"https://api.example.com/", "a=1; Domain=api.example.com", "https://x.api.example.com/", true},
      // Domains the answering host may not set.
      {"https://api.example.com/", "a=1; Domain=other.com", "https://other.com/", false},
      {"https://api.example.com/", "a=1; Domain=x.api.example.com", "https://x.api.example.com/", false},
      {"https://api.example.com/", "a=1; Domain=com", "https://example.com/", false},
      {"https://localhost/", "a=1; Domain=localhost", "https://localhost/", true},
      {"https://127.0.0.1/", "a=1; Domain=127.0.0.1", "https://127.0.0.1/", true},
      {"https://127.0.0.1/", "a=1; Domain=0.0.1", "https://127.0.0.1/", false},
      // Paths.
      {"https://h.example/", "a=1; Path=/api", "https://h.example/api", true},
      {"https://h.example/", "a=1; Path=/api", "https://h.example/api/v1", true},
      {"https://h.example/", "a=1; Path=/api", "https://h.example/apix", false},
      {"https://h.example/", "a=1; Path=/api", "https://h.example/", false},
      {"https://h.example/", "a=1; Path=/api/", "https://h.example/api/x", true},
      {"https://h.example/", "a=1; Path=/api/", "https://h.example/api", false},
      {"https://h.example/api/v1/login", "a=1", "https://h.example/api/v1/x", true},
      {"https://h.example/api/v1/login", "a=1", "https://h.example/api/v1", true},
      {"https://h.example/api/v1/login", "a=1", "https://h.example/api", false},
      {"https://h.example/api/v1/login", "a=1; Path=relative", "https://h.example/api", false},
      {"https://h.example/login", "a=1", "https://h.example/anything/else", true},
      // Secure cookies travel over https only and come from https only.
      {"https://h.example/", "a=1; Secure", "https://h.example/", true},
      {"https://h.example/", "a=1; Secure", "http://h.example/", false},
      {"http://h.example/", "a=1; Secure", "https://h.example/", false},
      {"https://h.example/", "a=1", "http://h.example/", true},
      // Ports do not separate cookies.
      {"https://h.example:8443/", "a=1", "https://h.example/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.setCookie + " -> " + c.request);
    // All rows share the fixture's jar, so it is emptied first; a cookie left from one row would
    // be sent in the next.
    QCoro::waitFor(jar.deleteAll());
    save(jar, c.from, c.setCookie);
    // The full list is compared, so a row with false demands that nothing at all is sent.
    EXPECT_EQ(sent(jar, c.request), c.sent ? QStringList{QStringLiteral("a=1")} : QStringList());
  }
}

TEST_F(CookieJarTest, ExpiryDecidesWhatIsKept) {
  const QString token = secret();
  save(jar, "https://h.example/", "session=" + token.toUtf8());
  save(jar, "https://h.example/", "short=1; Max-Age=60");
  // Already expired on arrival and without a namesake to delete, so it leaves no trace.
  save(jar, "https://h.example/", "gone=1; Expires=Wed, 01 Jan 2020 00:00:00 GMT");
  EXPECT_THAT(sent(jar, "https://h.example/"), ElementsAre("session=" + token, "short=1"));

  // An expired answer deletes its namesake, in storage too.
  save(jar, "https://h.example/", "doomed=1");
  // Max-Age=0 is what deletes; the empty value plays no part.
  save(jar, "https://h.example/", "doomed=; Max-Age=0");
  // A second jar over the same storage has none of the first one's memory, so it shows what was
  // really written. It shares the fixture's clock, or expiry would be judged by another time.
  PersistentCookieJar reloaded(secureStorage, [this] { return now(); });
  EXPECT_THAT(sent(reloaded, "https://h.example/"), ElementsAre("session=" + token, "short=1"));

  // Time passes: the short cookie is neither sent nor kept in memory; the
  // session cookie (no expiry) lasts.
  clockOffset = 120;
  // At offset 120 the cookie with Max-Age=60 is past its end.
  EXPECT_THAT(sent(jar, "https://h.example/"), ElementsAre("session=" + token));
  EXPECT_EQ(contents(jar).size(), 1u);
}

TEST_F(CookieJarTest, LongerPathsComeFirstThenOlderCookies) {
  save(jar, "https://h.example/", "first=1; Path=/");
  // Each save gets its own second, so creation times differ and the order of equal paths is
  // settled by age, not by chance.
  clockOffset = 1;
  save(jar, "https://h.example/", "deep=1; Path=/api/v1");
  clockOffset = 2;
  save(jar, "https://h.example/", "middle=1; Path=/api; Domain=h.example");
  clockOffset = 3;
  save(jar, "https://h.example/", "second=1; Path=/");
  // /api/v1 is longer than /api, and that longer than /. The two cookies on / tie and go by age,
  // first before second. "middle" is a domain cookie and the rest are host-only, so the sorting
  // has to run over both kinds together.
  EXPECT_THAT(sent(jar, "https://h.example/api/v1/x"),
              ElementsAre("deep=1", "middle=1", "first=1", "second=1"));
}

// Domain=api.example.com names the same host the first cookie was bound to, so both count as one
// cookie although one is host-only and the other is not.
TEST_F(CookieJarTest, OneCookiePerNameDomainAndPathKeepingItsCreationTime) {
  save(jar, "https://api.example.com/", "a=1");
  // Copied out before the second save, which removes this entry. The maps nest by host, then path,
  // then name.
  const QDateTime created = jar.hostCookies().at(QStringLiteral("api.example.com")).at(QStringLiteral("/")).at(QStringLiteral("a")).created;
  clockOffset = 10;
  save(jar, "https://api.example.com/", "a=2; Domain=api.example.com");
  // The host's map goes away with its last cookie instead of staying behind empty.
  EXPECT_TRUE(jar.hostCookies().empty());
  const StoredCookie& replaced =
      jar.domainCookies().at(QStringLiteral("api.example.com")).at(QStringLiteral("/")).at(QStringLiteral("a"));
  EXPECT_EQ(replaced.cookie.value(), "2");
  // The creation time is still the one from before the ten seconds passed. It decides the order
  // among equal paths, so a refreshed cookie keeps its place in the header.
  EXPECT_EQ(replaced.created, created);
  EXPECT_THAT(sent(jar, "https://api.example.com/"), ElementsAre("a=2"));
}

TEST_F(CookieJarTest, ANewJarReadsBackExactlyWhatWasStored) {
  // One answer with three cookies, one per line, as QNetworkCookie::parseCookies() splits them.
  // Together they cover a default path, a domain cookie and an explicit path.
  save(jar, "https://api.example.com/v1/login",
       "access_token=" + secret().toUtf8() + "; Secure; HttpOnly; Max-Age=3600\n"
       "refresh_token=" + secret().toUtf8() + "; Domain=example.com; Path=/; Secure\n"
       "plain=x; Path=/v1");
  save(jar, "https://cdn.example.net/", "edge=" + secret().toUtf8());
  // Without this count, two empty jars would compare equal below and the test would pass with
  // nothing stored.
  ASSERT_EQ(contents(jar).size(), 4u);

  PersistentCookieJar reloaded(secureStorage, [this] { return now(); });
  // A request loads a new jar by itself, but here the contents are compared before any request, so
  // loading is asked for explicitly.
  QCoro::waitFor(reloaded.ensureLoaded());
  EXPECT_EQ(contents(reloaded), contents(jar));
  EXPECT_EQ(sent(reloaded, "https://api.example.com/v1/x"), sent(jar, "https://api.example.com/v1/x"));
  // Nothing of it in the clear: the plain folder stays empty.
  EXPECT_THAT(QDir(plainFolder).entryList(QDir::Files | QDir::Hidden), IsEmpty());
}

TEST_F(CookieJarTest, LegacyPlainEntriesMoveIntoTheProtectedStore) {
  // Written as an earlier version kept them (its values are not the product's to hide).
  PersistentCookieJar old(secureStorage, [this] { return now(); });
  save(old, "https://api.example.com/", "legacy=1\nwide=2; Domain=example.com");
  // Taken from what a jar has just written, so the plain copies made below have exactly the form a
  // jar reads.
  std::map<QString, std::optional<QString>> texts = protectedEntries({QStringLiteral("api.example.com")});
  const PlainCookieFiles plain(plainFolder);
  for (const auto& [key, text] : texts) {
    // The text is dereferenced on the next line, so a missing entry has to end the test here.
    ASSERT_TRUE(text.has_value()) << key.toStdString();
    plain.write(key, *text);
    // Once the protected entry is erased the plain file is the sole copy, and the new jar can get
    // its cookies from nowhere else.
    QCoro::waitFor(plugin.store().erase(SecureCookieStorage::protectedKey(key)));
  }

  PersistentCookieJar reloaded(secureStorage, [this] { return now(); });
  EXPECT_THAT(sent(reloaded, "https://api.example.com/"), ElementsAre("legacy=1", "wide=2"));
  // Same keys and same texts as before: the move carries entries over unchanged, and the plain
  // files are gone afterwards.
  EXPECT_EQ(protectedEntries({QStringLiteral("api.example.com")}), texts);
  EXPECT_THAT(QDir(plainFolder).entryList(QDir::Files | QDir::Hidden), IsEmpty());
}

TEST_F(CookieJarTest, PlainDeletionMarkerWinsOverAnOlderProtectedValue) {
  save(jar, "https://api.example.com/", "a=" + secret().toUtf8());
  const PlainCookieFiles plain(plainFolder);
  // Reproduces what a deletion leaves behind when the protected store refuses the write: the
  // marker in the plain folder, the old value still protected.
  plain.write(QStringLiteral("api.example.com"), SecureCookieStorage::kDeletedMarker);

  PersistentCookieJar reloaded(secureStorage, [this] { return now(); });
  EXPECT_THAT(sent(reloaded, "https://api.example.com/"), IsEmpty());
  // The marker has to replace the protected value before its plain file goes. If the file were
  // just removed, the next load would bring the deleted cookie back.
  EXPECT_EQ(protectedEntries({QStringLiteral("api.example.com")}).at(QStringLiteral("api.example.com")),
            SecureCookieStorage::kDeletedMarker);
  EXPECT_FALSE(QFile::exists(plain.pathOf(QStringLiteral("api.example.com"))));
}

TEST_F(CookieJarTest, UnreadableStoreFailsTheLoadAndRewritesNothing) {
  save(jar, "https://api.example.com/", "a=" + secret().toUtf8());
  // Read while the store still works, to compare with once reads are back.
  const auto before = protectedEntries({QStringLiteral("api.example.com")});
  PersistentCookieJar later(secureStorage, [this] { return now(); });
  store.failReads = true;
  // Reset after the first save, so the counter covers what the later jar does and nothing before
  // it.
  store.writes = 0;

  // Runs the task to its end and hands back what it threw, or a null pointer if it threw nothing.
  const auto failure = [](QCoro::Task<> task) { return QCoro::waitFor(orvantis::testing::caughtFrom(std::move(task))).error; };
  // Both calls go to the same jar. The save has to fail as well: a failed load must not be
  // remembered as an empty jar, or writing b=2 on top of it would replace the stored cookies.
  for (const std::exception_ptr& error :
       {failure(later.ensureLoaded()),
        failure(later.saveFromResponse(QUrl(QStringLiteral("https://api.example.com/")),
                                       QNetworkCookie::parseCookies("b=2")))}) {
    // Rethrowing a null exception_ptr is undefined, so this check must stay ahead of the rethrow.
    ASSERT_TRUE(error) << "an unreadable store read as empty";
    try {
      std::rethrow_exception(error);
    } catch (const CookieJarError& jarError) {
      // Even the save reports a read error, because it fails at loading and does not get as far as
      // writing.
      EXPECT_EQ(jarError.direction(), CookieJarError::Direction::read);
    } catch (...) {
      ADD_FAILURE() << "not a cookie read error";
    }
  }
  EXPECT_EQ(store.writes, 0);
  EXPECT_TRUE(health.degraded());

  store.failReads = false;
  EXPECT_EQ(protectedEntries({QStringLiteral("api.example.com")}), before);
  // The same jar loads again once reads work. One cookie, not two: b=2 from the failed save was
  // not kept in memory either.
  EXPECT_EQ(sent(later, "https://api.example.com/").size(), 1);
}

TEST_F(CookieJarTest, RefusedValueFailsUnverifiedWhileAMarkerGoesToThePlainStore) {
  store.refuseWrites = true;
  const QString value = secret();
  // A refused value is reported to the caller, though the storage keeps it in memory and still
  // answers the read below.
  EXPECT_EQ(orvantis::testing::errorOf<secrets::StateError>(secureStorage.write(QStringLiteral("h.example"), value)),
            "session_write_unverified");
  // Held for the run, never in the clear.
  EXPECT_EQ(QCoro::waitFor(secureStorage.read(QStringLiteral("h.example"))), value);

  // Removing succeeds where writing failed: the marker holds no cookie value, so it may go to the
  // plain folder.
  EXPECT_EQ(orvantis::testing::errorOf<secrets::StateError>(secureStorage.remove(QStringLiteral("h.example"))), "no error");
  // The removal also ends the copy held in memory, and the marker reads as no entry, not as text.
  EXPECT_EQ(QCoro::waitFor(secureStorage.read(QStringLiteral("h.example"))), std::nullopt);
  const PlainCookieFiles plain(plainFolder);
  EXPECT_EQ(plain.read(QStringLiteral("h.example")), SecureCookieStorage::kDeletedMarker);
  EXPECT_TRUE(health.degraded());
}

// These names are how stored entries are found again, so a change of alphabet or padding would cut
// off everything saved under the old ones. Two keys hit the characters that differ from ordinary
// base64: ">?>?" gives "-" and "?>?" gives "_". One byte is padded with "==", two with "=", three
// with nothing. "й" is encoded from its two UTF-8 bytes.
TEST(SecureCookieStorageKeys, AreTheBase64urlOfTheJarKeyWithPadding) {
  const struct {
    const char* key;
    const char* expected;
  } cases[] = {
      {".index", "orvantis.session.LmluZGV4"},
      {".domains", "orvantis.session.LmRvbWFpbnM="},
      {"a", "orvantis.session.YQ=="},
      {">?>?", "orvantis.session.Pj8-Pw=="},
      {"?>?", "orvantis.session.Pz4_"},
      {"й", "orvantis.session.0Lk="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SecureCookieStorage::protectedKey(QString::fromUtf8(c.key)), QLatin1String(c.expected)) << c.key;
  }
}

}  // namespace
}  // namespace orvantis::cookies::testing

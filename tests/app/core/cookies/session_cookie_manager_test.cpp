// The session manager over the real jar and secure storage: which answers
// may store cookies, epochs, rollback of failed operations and saves, and
// the two questions the API client asks.

#include "app/core/cookies/cookie_jar_error.h"
#include "app/core/cookies/session_cookie_manager.h"
#include "app/core/secrets/state_error.h"
#include "tests/app/core/cookies/cookie_test_support.h"

namespace orvantis::cookies::testing {
namespace {

using ::testing::IsEmpty;

const QUrl kApi(QStringLiteral("https://api.example.com/api/v1/login"));
// Entries read back when stored state is compared. cdn.example.com is listed because the failing
// operation below sets a cookie there, and a leftover in its entry has to show.
const QStringList kHosts{QStringLiteral("api.example.com"), QStringLiteral("cdn.example.com")};

class SessionCookieManagerTest : public CookieStorageTest {
 protected:
  SessionResponse answer(const QByteArray& setCookie, int status = 200, const QUrl& finalUrl = kApi) {
    return {status, finalUrl, QNetworkCookie::parseCookies(setCookie)};
  }
  // A request to `url` that loaded its cookies.
  SessionRequest loaded(const QUrl& url = kApi) {
    // Loading comes before saving because a request that never loaded its cookies may not store
    // any, which the "cookies never loaded" case checks.
    SessionRequest request{url};
    QCoro::waitFor(manager.loadCookies(request));
    return request;
  }
  // Signs in; the refresh token is returned.
  QString signIn() {
    const QString access = secret();
    const QString refresh = secret();
    SessionRequest request = loaded();
    // The access token has no Domain and becomes a host cookie, while Domain=example.com makes the
    // refresh token a domain cookie. One sign-in thus fills both maps of the jar, and a rollback
    // has to restore both.
    QCoro::waitFor(manager.saveCookies(
        request, answer("access_token=" + access.toUtf8() + "; Path=/; Secure\nrefresh_token=" +
                        refresh.toUtf8() + "; Domain=example.com; Path=/; Secure")));
    return refresh;
  }
  bool signedIn(const QUrl& url = kApi) { return QCoro::waitFor(manager.hasAccountSession(url)); }

  SessionCookieManager manager{jar, health};
};

TEST_F(SessionCookieManagerTest, HttpUrlsNeverGetOrReportSessionCookies) {
  const QString refresh = signIn();
  const QUrl http(QStringLiteral("http://api.example.com/api/v1/login"));
  // Asked while a valid session exists, so the empty answers come from the http scheme and not
  // from a missing sign-in; the https questions further down confirm that the session is there.
  SessionRequest plain{http};
  EXPECT_EQ(QCoro::waitFor(manager.loadCookies(plain)), QByteArray());
  EXPECT_FALSE(signedIn(http));
  EXPECT_EQ(QCoro::waitFor(manager.refreshTokenFor(http)), std::nullopt);

  SessionRequest secure = loaded();
  EXPECT_TRUE(QCoro::waitFor(manager.loadCookies(secure)).startsWith("access_token="));
  EXPECT_TRUE(signedIn());
  EXPECT_EQ(QCoro::waitFor(manager.refreshTokenFor(kApi)), refresh);

  // Nor does an answer over http store any.
  QCoro::waitFor(jar.deleteAll());
  // The jar was emptied directly and not with manager.clear(), which raises the epoch and would
  // itself be a reason to refuse this answer.
  QCoro::waitFor(manager.saveCookies(plain, answer("access_token=x", 200, http)));
  EXPECT_TRUE(contents(jar).empty());
}

TEST_F(SessionCookieManagerTest, OnlyCurrentSameOriginNonRedirectAnswersStoreCookies) {
  // What happens to the request before its answer is saved: clear ends the epoch it loaded in,
  // cancel trips its token, and neverLoaded skips the load.
  enum class Before { nothing, clear, cancel, neverLoaded };
  // An origin is scheme, host and effective port: an explicit :443 equals the https default, while
  // 8443 or http differs. 300 and 399 mark both ends of the refused status range, and 400 stores
  // again.
  const struct {
    const char* name;
    int status;
    const char* finalUrl;
    Before before;
    bool stored;
  } cases[] = {
      {"ok", 200, "https://api.example.com/api/v1/login", Before::nothing, true},
      {"client error", 400, "https://api.example.com/api/v1/login", Before::nothing, true},
      {"same origin, other path", 200, "https://api.example.com:443/other", Before::nothing, true},
      {"300", 300, "https://api.example.com/api/v1/login", Before::nothing, false},
      {"301", 301, "https://api.example.com/api/v1/login", Before::nothing, false},
      {"302", 302, "https://api.example.com/api/v1/login", Before::nothing, false},
      {"303", 303, "https://api.example.com/api/v1/login", Before::nothing, false},
      {"307", 307, "https://api.example.com/api/v1/login", Before::nothing, false},
      {"308", 308, "https://api.example.com/api/v1/login", Before::nothing, false},
      {"399", 399, "https://api.example.com/api/v1/login", Before::nothing, false},
      {"other host", 200, "https://evil.example.com/api/v1/login", Before::nothing, false},
      {"other port", 200, "https://api.example.com:8443/api/v1/login", Before::nothing, false},
      {"other scheme", 200, "http://api.example.com/api/v1/login", Before::nothing, false},
      {"answer after logout", 200, "https://api.example.com/api/v1/login", Before::clear, false},
      {"cancelled request", 200, "https://api.example.com/api/v1/login", Before::cancel, false},
      {"cookies never loaded", 200, "https://api.example.com/api/v1/login", Before::neverLoaded, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty jar, so the size check below can expect exactly one cookie or
    // none.
    QCoro::waitFor(manager.clear());
    SessionRequest request = c.before == Before::neverLoaded ? SessionRequest{kApi} : loaded();
    CancelToken caller;
    request.cancel = &caller;
    if (c.before == Before::clear) QCoro::waitFor(manager.clear());
    if (c.before == Before::cancel) caller.cancel();
    QCoro::waitFor(manager.saveCookies(
        request, answer("access_token=" + secret().toUtf8(), c.status, QUrl(QString::fromLatin1(c.finalUrl)))));
    EXPECT_EQ(signedIn(), c.stored);
    // signedIn() asks about kApi only; counting the whole jar also catches a cookie stored under
    // the other host of the final URL.
    EXPECT_EQ(contents(jar).size(), c.stored ? 1u : 0u);
  }
}

TEST_F(SessionCookieManagerTest, AnswerOfARequestCancelledWhileStoringLeavesNothing) {
  signIn();
  const auto memory = contents(jar);
  const auto storage = storedValues(kHosts);
  SessionRequest request = loaded();
  CancelToken caller;
  request.cancel = &caller;
  // A QCoro task starts running as soon as it is called, up to its first suspension, so the save
  // is under way before cancel() is reached. The request and its token must outlive it.
  QCoro::Task<> saving = manager.saveCookies(
      request, answer("access_token=" + secret().toUtf8() + "\nextra=" + secret().toUtf8()));
  caller.cancel();  // the save is waiting on the protected store by now
  QCoro::waitFor(std::move(saving));
  EXPECT_EQ(contents(jar), memory);
  EXPECT_EQ(storedValues(kHosts), storage);
}

TEST_F(SessionCookieManagerTest, FailedOperationPutsMemoryAndStorageBack) {
  const struct {
    const char* name;
    bool cancel;
  } cases[] = {{"the action fails", false}, {"the operation is cancelled", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QCoro::waitFor(manager.clear());
    signIn();
    const auto memory = contents(jar);
    // Taken with storedValues() and not protectedEntries(): undoing the cdn cookie may leave a
    // deletion marker where no entry was before, and the two must compare equal.
    const auto storage = storedValues(kHosts);
    const qint64 epoch = manager.epoch();
    CancelToken token;

    SessionRequest inFlight = loaded();
    // The action replaces a host cookie on api.example.com, adds the domain cookie `wide` and adds
    // a host cookie on cdn.example.com. A rollback limited to one host or one map would leave some
    // of these behind.
    const auto action = [&]() -> QCoro::Task<int> {
      // The server sets new cookies, on another host too, before the operation fails.
      SessionRequest request = loaded();
      co_await manager.saveCookies(request, answer("access_token=" + secret().toUtf8() +
                                                   "\nwide=1; Domain=example.com"));
      SessionRequest cdn = loaded(QUrl(QStringLiteral("https://cdn.example.com/x")));
      co_await manager.saveCookies(cdn, answer("edge=" + secret().toUtf8(), 200, cdn.url));
      // In this case the action returns normally, so the operation itself has to notice the
      // cancelled token and fail although it has a result.
      if (c.cancel) {
        token.cancel();
        co_return 1;
      }
      throw secrets::StateError("operation_failed");
    };
    const std::exception_ptr error =
        QCoro::waitFor(orvantis::testing::caughtFrom(manager.operation<int>(&token, action))).error;
    ASSERT_TRUE(error);
    EXPECT_EQ(manager.epoch(), epoch + 1);
    EXPECT_EQ(contents(jar), memory);
    EXPECT_EQ(storedValues(kHosts), storage);
    // A second jar over the same storage starts with nothing in memory, so it shows what a restart
    // would load.
    PersistentCookieJar reloaded(secureStorage, [this] { return now(); });
    QCoro::waitFor(reloaded.ensureLoaded());
    EXPECT_EQ(contents(reloaded), memory);

    // A request that was in flight can no longer store cookies.
    QCoro::waitFor(manager.saveCookies(inFlight, answer("late=1")));
    EXPECT_EQ(contents(jar), memory);
  }
}

TEST_F(SessionCookieManagerTest, OperationsThatSucceedOrSkipRollbackKeepTheirCookies) {
  CancelToken token;
  const auto setsCookie = [this](bool fail) {
    // A coroutine lambda reads its captures from the closure object, which therefore has to
    // outlive the run. Each call below waits within the same full expression, so the temporary
    // closure is still there when the coroutine ends.
    return [this, fail]() -> QCoro::Task<int> {
      SessionRequest request = loaded();
      co_await manager.saveCookies(request, answer("access_token=" + secret().toUtf8()));
      if (fail) throw secrets::StateError("operation_failed");
      co_return 42;
    };
  };
  EXPECT_EQ(QCoro::waitFor(manager.operation<int>(&token, setsCookie(false))), 42);
  EXPECT_EQ(manager.epoch(), 0);
  EXPECT_TRUE(signedIn());

  QCoro::waitFor(manager.clear());
  const std::exception_ptr error = QCoro::waitFor(
      orvantis::testing::caughtFrom(manager.operation<int>(&token, setsCookie(true), false))).error;
  EXPECT_TRUE(error);
  // The success left the epoch at 0, clear() made it 1 and this failure makes it 2. Passing false
  // as the third argument keeps the cookies of the failed action but does not hold back the epoch.
  EXPECT_EQ(manager.epoch(), 2);
  EXPECT_TRUE(signedIn());
}

TEST_F(SessionCookieManagerTest, FailedSaveMarksTheRequestAndPutsTheJarBack) {
  signIn();
  const auto memory = contents(jar);
  const auto storage = storedValues(kHosts);
  // The switch sits in the store the jar writes through. storedValues() reads the plugin's store
  // beneath it, so storage can still be inspected while writes are refused.
  store.refuseWrites = true;

  SessionRequest request = loaded();
  const std::exception_ptr error = QCoro::waitFor(orvantis::testing::caughtFrom(manager.saveCookies(
      request, answer("access_token=" + secret().toUtf8() + "\nwide=" + secret().toUtf8() + "; Domain=example.com"))))
      .error;
  ASSERT_TRUE(error);
  // The error has two layers: the jar error tells the direction, and the StateError nested in it
  // tells the cause. An exception of another type escapes and fails the test.
  try {
    std::rethrow_exception(error);
  } catch (const CookieJarError& jarError) {
    EXPECT_EQ(jarError.direction(), CookieJarError::Direction::write);
    try {
      std::rethrow_if_nested(jarError);
    } catch (const secrets::StateError& cause) {
      EXPECT_STREQ(cause.what(), "session_write_unverified");
    }
  }
  EXPECT_TRUE(request.saveFailed);
  EXPECT_TRUE(health.degraded());
  EXPECT_EQ(storedValues(kHosts), storage);
  // Memory reloads from what storage holds for the run: the old session.
  QCoro::waitFor(jar.ensureLoaded());
  EXPECT_EQ(contents(jar), memory);

  // The next rollback that gets through clears it.
  store.refuseWrites = false;
  const auto failing = [this]() -> QCoro::Task<int> {
    SessionRequest again = loaded();
    co_await manager.saveCookies(again, answer("access_token=" + secret().toUtf8()));
    throw secrets::StateError("operation_failed");
  };
  QCoro::waitFor(orvantis::testing::caughtFrom(manager.operation<int>(nullptr, failing)));
  EXPECT_FALSE(health.failingKeys().contains(QStringLiteral("session-rollback")));
  EXPECT_EQ(contents(jar), memory);
}

TEST_F(SessionCookieManagerTest, UnreadableJarFailsInsteadOfLookingSignedOut) {
  signIn();
  const auto storage = storedValues(kHosts);
  // The fixture's jar already has the session in memory. A new one must read storage first, and so
  // runs into the failing reads.
  PersistentCookieJar later(secureStorage, [this] { return now(); });
  SessionCookieManager restarted(later, health);
  store.failReads = true;
  store.writes = 0;

  SessionRequest request{kApi};
  EXPECT_EQ(orvantis::testing::errorOf<CookieJarError>(restarted.loadCookies(request)), "cookie_read_failed");
  EXPECT_EQ(orvantis::testing::errorOf<CookieJarError>(restarted.hasAccountSession(kApi)), "cookie_read_failed");
  EXPECT_EQ(orvantis::testing::errorOf<CookieJarError>(restarted.saveCookies(request, answer("access_token=new"))),
            "cookie_read_failed");
  // Saving on top of a jar that could not be read might replace the stored session with the new
  // cookie alone, so the save has to fail before any write.
  EXPECT_EQ(store.writes, 0);

  store.failReads = false;
  EXPECT_EQ(storedValues(kHosts), storage);
  // The same manager and jar as before: a failed read is not remembered as an empty jar, and the
  // next call loads again.
  EXPECT_TRUE(QCoro::waitFor(restarted.hasAccountSession(kApi)));
}

TEST_F(SessionCookieManagerTest, AccountQuestionsLookAtLiveTokensForTheUrl) {
  const struct {
    const char* name;
    const char* setCookie;
    qint64 laterSeconds;
    bool session;
    std::optional<QString> refresh;
  } cases[] = {
      {"access token", "access_token=a", 0, true, std::nullopt},
      {"refresh token", "refresh_token=r", 0, true, QStringLiteral("r")},
      {"empty tokens", "access_token=\nrefresh_token=", 0, false, std::nullopt},
      {"other cookies", "session=s", 0, false, std::nullopt},
      {"token for another path", "refresh_token=r; Path=/other", 0, false, std::nullopt},
      {"expired token", "refresh_token=r; Max-Age=60", 120, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clockOffset = 0;
    QCoro::waitFor(manager.clear());
    SessionRequest request = loaded();
    QCoro::waitFor(manager.saveCookies(request, answer(c.setCookie)));
    // Moved only after saving: the cookie is stored with 60 seconds to live, and the questions are
    // asked at 120, when it has expired.
    clockOffset = c.laterSeconds;
    EXPECT_EQ(signedIn(), c.session);
    EXPECT_EQ(QCoro::waitFor(manager.refreshTokenFor(kApi)), c.refresh);
  }
}

TEST_F(SessionCookieManagerTest, ClearDeletesEveryEntryByMarker) {
  signIn();
  const qint64 epoch = manager.epoch();
  QCoro::waitFor(manager.clear());
  EXPECT_EQ(manager.epoch(), epoch + 1);
  EXPECT_FALSE(signedIn());
  // Reads the raw entries, since storedValues() would turn the marker into no value.
  // cdn.example.com is left out because this sign-in sets no cookie there.
  for (const auto& [key, text] : protectedEntries({QStringLiteral("api.example.com")})) {
    EXPECT_EQ(text, SecureCookieStorage::kDeletedMarker) << key.toStdString();
  }
  PersistentCookieJar reloaded(secureStorage, [this] { return now(); });
  EXPECT_THAT(sent(reloaded, "https://api.example.com/"), IsEmpty());
}

}  // namespace
}  // namespace orvantis::cookies::testing

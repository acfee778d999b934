// The route between the primary host and the CDN: a primary host that
// cannot be reached moves requests to the CDN, where sign-in and renewal go
// sealed; the 60 s preference of downloads; changes that are never
// repeated there; and the way back when the CDN refuses.

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "app/core/api/api_error.h"
#include "app/core/diagnostics/diagnostics.h"
#include "tests/app/core/api/api_service_fixture.h"

namespace orvantis::testing {
namespace {

using api::ApiErrorKind;
using namespace std::chrono_literals;

// The journal records host, method and route pattern, with {token} left as written. Sealed
// requests can therefore be compared and counted although each carries a different token.
const std::string kSealed = "cdn GET /api/v1/public/sealed/{token}";

class ApiFallback : public ApiServiceTest {
 protected:
  // A fresh client, so no open connection to the primary host survives.
  void refusePrimary() {
    // The rule names no route, so it covers whatever is sent to the primary. It is set before the
    // new client is made, which leaves that client no moment to connect.
    setFaults(R"([{"host": "primary", "refuse": true}])");
    newApi();
  }

  // Puts a real session into the store without letting the client choose a route first. The
  // service issues it on the primary, and the cookies are then filed under the given host, so a
  // test can start with a session for the CDN alone. A failed ASSERT here leaves only this helper,
  // not the calling test.
  void plantSession(const char* host) {
    const HttpResult session = signInDirectly("primary");
    ASSERT_EQ(session.status, 200);
    for (const QNetworkCookie& cookie : session.setCookies) cookies_->plant(apiUrl(host), cookie);
  }
};

// The journal has no primary entry because a refused connection carries no request. The client
// tries the plain sign-in on the CDN first and seals it only after that is refused, so both
// entries, in this order, are the expected path.
TEST_F(ApiFallback, PrimaryRefusedSignsInSealedOnTheCdn) {
  refusePrimary();
  settle(api_->login(kDemoEmail, kDemoPassword));

  EXPECT_TRUE(api_->onCdnRoute());
  EXPECT_EQ(journal(), (std::vector<std::string>{"cdn POST /api/v1/public/auth/login", kSealed}))
      << "the plain sign-in is refused there, the sealed one is not";
  EXPECT_TRUE(cookies_->valueFor(apiUrl("cdn"), "access_token"));
  EXPECT_FALSE(cookies_->valueFor(apiUrl("primary"), "access_token"));
  EXPECT_EQ(settle(api_->me()).email, QString(kDemoEmail));
  EXPECT_EQ(count("cdn GET /api/v1/public/auth/me"), 1) << "the client stays on the CDN";
}

TEST_F(ApiFallback, EachRequestLeavesOneRecordAndNoSecret) {
  refusePrimary();
  Diagnostics& diagnostics = Diagnostics::current();
  // Diagnostics is shared by the whole process, so its events include those of earlier tests. The
  // difference in revision tells how many at the end belong to this sign-in: from 40 to 44, the
  // last four are read.
  const qint64 before = diagnostics.revision();
  settle(api_->login(kDemoEmail, kDemoPassword));

  const std::vector<std::string> events = diagnostics.events();
  const auto added = static_cast<std::size_t>(diagnostics.revision() - before);
  // Without this check a list shorter than the number of added records would move the iterator
  // below to before its beginning.
  ASSERT_LE(added, events.size());
  std::vector<std::string> seen;
  for (auto it = events.end() - static_cast<std::ptrdiff_t>(added); it != events.end(); ++it) {
    const nlohmann::json record = nlohmann::json::parse(*it);
    // The route switch has no incident: identical ones of earlier tests may absorb it.
    if (record.value("code", "") == "started") continue;
    seen.push_back(record.value("code", "") + " " + record.value("action", "") + " " + record.value("route", "") + " " +
                   record.value("error", ""));
    // The searches run on the raw text of the record, not on chosen fields, so a secret is found
    // wherever it was written.
    EXPECT_EQ(it->find(kDemoPassword), std::string::npos);
    EXPECT_EQ(it->find("sealed/"), std::string::npos);
    EXPECT_EQ(it->find(cookies_->valueFor(apiUrl("cdn"), "refresh_token")->toStdString()), std::string::npos);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"failed login direct socket", "failed login cdn http_405",
                                            "succeeded sealedAuth cdn none"}));
}

TEST_F(ApiFallback, SealedRegistrationOnTheCdn) {
  refusePrimary();
  api::RegistrationForm form;
  // The time in milliseconds makes the address new on each run, so registration does not meet an
  // account that already exists.
  form.email = QStringLiteral("sealed-%1@orvantis.test").arg(QDateTime::currentMSecsSinceEpoch());
  form.password = QStringLiteral("long-enough-1");
  form.referralCode = QStringLiteral(" FRIEND-2026 ");
  form.legalAccepted = true;
  EXPECT_EQ(settle(api_->register_(form)), std::optional<bool>(true));
  EXPECT_EQ(count(kSealed), 1);
  EXPECT_EQ(settle(api_->me()).email, form.email);
}

TEST_F(ApiFallback, DownloadsPreferTheCdnForSixtySecondsAfterThePrimaryFailed) {
  refusePrimary();
  EXPECT_FALSE(api_->preferCdnForDownloads());
  // The clock is moved before the sign-in, so the failure is recorded at 5 s and the preference
  // lasts until just before 65 s. Starting away from zero matters: a window counted from zero
  // would already be over at 64999 ms.
  now_ = 5s;
  settle(api_->login(kDemoEmail, kDemoPassword));
  const struct {
    std::chrono::milliseconds at;
    bool prefer;
  } moments[] = {{5s, true}, {64999ms, true}, {65s, false}, {3600s, false}};
  for (const auto& moment : moments) {
    now_ = moment.at;
    EXPECT_EQ(api_->preferCdnForDownloads(), moment.prefer) << moment.at.count() << " ms";
  }
}

TEST_F(ApiFallback, AnyAnswerOfThePrimaryEndsThePreference) {
  refusePrimary();
  // E-mail changes are never repeated on the CDN, so the client stays direct.
  const auto failure = apiFailure(api_->changeEmail(QStringLiteral("new@orvantis.test")));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind(), ApiErrorKind::noConnection);
  EXPECT_TRUE(api_->preferCdnForDownloads());

  // With the faults gone the primary answers 401, as there is no session. That refusal is still an
  // answer, and it ends the preference well before the 60 s are over.
  setFaults("[]");
  EXPECT_EQ(apiFailure(api_->changeEmail(QStringLiteral("new@orvantis.test")))->statusCode(), 401);
  EXPECT_FALSE(api_->preferCdnForDownloads());
}

// After a transport failure the client cannot know whether a change was made, so repeating it on
// the CDN could make it twice. The error goes to the caller, who decides whether to try again.
TEST_F(ApiFallback, ChangesFailingOnTransportAreNotRepeatedOnTheCdn) {
  const struct {
    const char* name;
    std::function<QCoro::Task<>(api::OrvantisApi&)> call;
  } changes[] = {
      {"reserveOwnGroup", [](api::OrvantisApi& api) { return api.reserveOwnGroup(); }},
      {"cancelOwnPendingGroup", [](api::OrvantisApi& api) { return api.cancelOwnPendingGroup(); }},
      {"acceptGroupInvitation", [](api::OrvantisApi& api) { return api.acceptGroupInvitation(31); }},
      {"requestPasswordRecovery",
       [](api::OrvantisApi& api) { return api.requestPasswordRecovery(QString(kDemoEmail)); }},
      {"confirmEmailVerification",
       [](api::OrvantisApi& api) { return api.confirmEmailVerification(QStringLiteral("246810")); }},
  };
  for (const auto& change : changes) {
    // Each change gets a client that has not failed before, so the route check at the end of the
    // pass speaks for this change alone.
    refusePrimary();
    const auto failure = apiFailure(change.call(*api_));
    ASSERT_TRUE(failure) << change.name;
    EXPECT_EQ(failure->kind(), ApiErrorKind::noConnection) << change.name;
    EXPECT_EQ(std::string(failure->what()), "Нет связи с orvantis.test. Проверьте интернет.") << change.name;
    EXPECT_FALSE(api_->onCdnRoute()) << change.name;
  }
  EXPECT_TRUE(journal().empty());
}

TEST_F(ApiFallback, RenewalOnTheCdnIsSealed) {
  refusePrimary();
  settle(api_->login(kDemoEmail, kDemoPassword));
  // A new list replaces the old one, so the refusal of the primary has to be repeated here.
  // "times": 1 spends the 401 on the first request for the account, and the repeat after the
  // renewal succeeds.
  setFaults(R"([{"host": "primary", "refuse": true},
                {"host": "cdn", "route": "/api/v1/public/auth/me", "status": 401, "times": 1}])");

  EXPECT_EQ(settle(api_->me()).email, QString(kDemoEmail));
  // As with sign-in, the plain renewal is tried once on the CDN, and the sealed one follows.
  EXPECT_EQ(count("cdn POST /api/v1/public/auth/refresh"), 1);
  EXPECT_EQ(count(kSealed), 2) << "the sign-in and the renewal";
  EXPECT_EQ(count("cdn GET /api/v1/public/auth/me"), 2);
  EXPECT_EQ(api_->sessionGeneration(), 1u);
  EXPECT_TRUE(api_->onCdnRoute()) << "a sealed renewal keeps the client there";
}

TEST_F(ApiFallback, ACdnRefusalSendsTheNextAccountAttemptToThePrimary) {
  refusePrimary();
  settle(api_->login(kDemoEmail, kDemoPassword));
  // This list no longer refuses the primary, so the host can be reached again when the account
  // attempt below returns to it.
  setFaults(R"([{"host": "cdn", "route": "/api/v1/public/tester", "status": 405}])");

  const auto refused = apiFailure(api_->testerState());
  ASSERT_TRUE(refused);
  // On the primary a 405 is kind server. On the CDN it means that this route does not serve the
  // operation, hence a different kind with the same status.
  EXPECT_EQ(refused->kind(), ApiErrorKind::routeUnavailable);
  EXPECT_EQ(refused->statusCode(), 405);
  EXPECT_TRUE(api_->onCdnRoute()) << "only an account attempt goes back";

  EXPECT_EQ(apiFailure(api_->me())->statusCode(), 401) << "the session was made for the CDN host";
  EXPECT_FALSE(api_->onCdnRoute());
  // One request only: without a session on the primary the renewal fails, so there is nothing to
  // repeat with.
  EXPECT_EQ(count("primary GET /api/v1/public/auth/me"), 1);
}

// No faults are set and both hosts answer, so the saved cookies alone decide where the client
// starts.
TEST_F(ApiFallback, ASessionSavedOnlyForTheCdnStartsThere) {
  plantSession("cdn");
  EXPECT_TRUE(settle(api_->hasSavedAccountSession()));
  EXPECT_EQ(settle(api_->me()).email, QString(kDemoEmail));
  EXPECT_TRUE(api_->onCdnRoute());
  EXPECT_EQ(journal().back(), "cdn GET /api/v1/public/auth/me");
  EXPECT_EQ(count("primary GET /api/v1/public/auth/me"), 0);
}

// Cookies are bound to their host, so after the reset the client arrives on the CDN without a
// session. It reports that instead of an HTTP status, and keeps the primary's cookies, which is
// why the next attempt succeeds without a new sign-in.
TEST_F(ApiFallback, APrimarySessionIsUnavailableOnTheCdnUntilTheNextAccountAttempt) {
  plantSession("primary");
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/auth/me", "reset": true}])");

  const auto failure = apiFailure(api_->me());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind(), ApiErrorKind::routeUnavailable);
  EXPECT_STREQ(failure->what(), "Session unavailable on fallback route");
  EXPECT_FALSE(failure->statusCode());
  EXPECT_EQ(count(kSealed), 0) << "no refresh token for the CDN, nothing to seal";

  setFaults("[]");

  EXPECT_EQ(settle(api_->me()).email, QString(kDemoEmail));
  EXPECT_FALSE(api_->onCdnRoute());
}

}  // namespace
}  // namespace orvantis::testing

// Signing in against the local service: the session's cookies stored and
// sent back, one renewal on 401, what failures the person gets, and a
// sign-out that forgets the session whatever happens.

#include <QCoroTask>
#include <QTimer>

#include "app/core/api/api_error.h"
#include "app/core/service_answers/answer_format_error.h"
#include "tests/app/core/api/api_service_fixture.h"

namespace orvantis::testing {
namespace {

using api::ApiErrorKind;

// The host is left out so that a test can put "primary " in front and get a complete journal
// entry.
const std::string kMe = "GET /api/v1/public/auth/me";
const std::string kRefresh = "POST /api/v1/public/auth/refresh";

class ApiSession : public ApiServiceTest {
 protected:
  // A refused sign-in throws out of settle, so tests that call this go on only with a session in
  // place.
  void signIn() { settle(api_->login(kDemoEmail, kDemoPassword)); }
};

TEST_F(ApiSession, SignInStoresTheSessionAndSendsItBack) {
  signIn();
  EXPECT_TRUE(cookies_->valueFor(apiUrl("primary"), "access_token"));
  EXPECT_TRUE(cookies_->valueFor(apiUrl("primary"), "refresh_token"));
  EXPECT_FALSE(cookies_->valueFor(apiUrl("cdn"), "access_token")) << "bound to the host that set it";

  const api::OrvantisUser user = settle(api_->me());
  EXPECT_EQ(user.email, QString(kDemoEmail));
  EXPECT_EQ(user.name, QStringLiteral("Demo"));
  EXPECT_TRUE(user.isEmailVerified);
  EXPECT_TRUE(settle(api_->hasSavedAccountSession()));
  // The whole journal is compared, which also shows that hasSavedAccountSession asked the store
  // and sent nothing.
  EXPECT_EQ(journal(), (std::vector<std::string>{"primary POST /api/v1/public/auth/login", "primary " + kMe}));
  EXPECT_FALSE(api_->onCdnRoute());
}

// A 401 on sign-in means wrong credentials, not an expired session. The client must pass on the
// service's text and must not start a renewal, which could hide that text. The empty password is
// sent as well, and it is the service that refuses it with 422.
TEST_F(ApiSession, RefusedSignInKeepsTheServiceReasonAndStoresNothing) {
  const struct {
    const char* email;
    const char* password;
    int status;
    const char* message;
  } cases[] = {
      {kDemoEmail, "wrong-password-1", 401, "Invalid email or password"},
      {"nobody@orvantis.test", kDemoPassword, 401, "Invalid email or password"},
      {kDemoEmail, "", 422, "field required"},
  };
  for (const auto& testCase : cases) {
    const auto failure = apiFailure(api_->login(testCase.email, testCase.password));
    ASSERT_TRUE(failure) << testCase.email;
    EXPECT_EQ(failure->kind(), ApiErrorKind::server) << testCase.email;
    EXPECT_EQ(failure->statusCode(), testCase.status) << testCase.email;
    EXPECT_STREQ(failure->what(), testCase.message) << testCase.email;
  }
  EXPECT_EQ(cookies_->size(), 0u);
  EXPECT_EQ(count("primary " + kRefresh), 0) << "sign-in is never renewed";
  EXPECT_FALSE(api_->onCdnRoute()) << "a refusal is an answer, not a reason to change hosts";
}

TEST_F(ApiSession, UnauthorizedRenewsTheSessionOnceAndRepeats) {
  signIn();
  // The value is copied before the renewal so that the last check can tell a rotated token from
  // one that merely survived.
  const QByteArray before = *cookies_->valueFor(apiUrl("primary"), "refresh_token");
  setFaults(R"([{"route": "/api/v1/public/auth/me", "status": 401, "times": 1}])");

  EXPECT_EQ(settle(api_->me()).email, QString(kDemoEmail));
  EXPECT_EQ(count("primary " + kMe), 2);
  EXPECT_EQ(count("primary " + kRefresh), 1);
  EXPECT_EQ(api_->sessionGeneration(), 1u);
  EXPECT_NE(cookies_->valueFor(apiUrl("primary"), "refresh_token"), before) << "the rotated session is kept";
}

TEST_F(ApiSession, ASecondUnauthorizedIsNotRenewedAgain) {
  signIn();
  // Two refusals cover both the first request and its repeat. The repeat's 401 goes to the caller,
  // which keeps a service that always refuses from causing an endless loop of renewals.
  setFaults(R"([{"route": "/api/v1/public/auth/me", "status": 401, "times": 2}])");

  const auto failure = apiFailure(api_->me());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind(), ApiErrorKind::server);
  EXPECT_EQ(failure->statusCode(), 401);
  EXPECT_EQ(count("primary " + kRefresh), 1);
  EXPECT_EQ(count("primary " + kMe), 2);
}

// The renewal is tried even without a stored session, and it fails. The caller then gets the first
// answer's 401 with its reason, not the error of the renewal, and the generation stays at 0
// because only a successful renewal raises it.
TEST_F(ApiSession, WithoutASessionTheRenewalFailsAndThe401Stands) {
  const auto failure = apiFailure(api_->me());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->statusCode(), 401);
  EXPECT_STREQ(failure->what(), "Not authenticated");
  EXPECT_EQ(count("primary " + kRefresh), 1) << "the refresh itself is never renewed";
  EXPECT_EQ(api_->sessionGeneration(), 0u);
}

TEST_F(ApiSession, RequestsAnsweredUnauthorizedTogetherShareOneRenewal) {
  signIn();
  // Both first requests are refused, and both repeats pass. That makes four requests for the
  // account but a single renewal, which the second caller joins instead of starting its own. Two
  // renewals at once would compete for the same refresh token.
  setFaults(R"([{"route": "/api/v1/public/auth/me", "status": 401, "times": 2}])");

  // Tasks run until their first wait when made, so both are in flight.
  QCoro::Task<api::OrvantisUser> first = api_->me();
  QCoro::Task<api::OrvantisUser> second = api_->me();
  EXPECT_EQ(settle(std::move(first)).email, QString(kDemoEmail));
  EXPECT_EQ(settle(std::move(second)).email, QString(kDemoEmail));
  EXPECT_EQ(count("primary " + kRefresh), 1);
  EXPECT_EQ(count("primary " + kMe), 4);
  EXPECT_EQ(api_->sessionGeneration(), 1u);
}

TEST_F(ApiSession, ACallerCancellingDuringTheSharedRenewalStopsOnlyItsOwnWait) {
  signIn();
  setFaults(R"([{"route": "/api/v1/public/auth/me", "status": 401, "times": 2},
                {"route": "/api/v1/public/auth/refresh", "delay_ms": 600, "times": 1}])");
  CancelToken impatient;
  QCoro::Task<api::OrvantisUser> first = api_->me(&impatient);
  QCoro::Task<api::OrvantisUser> second = api_->me();
  QTimer::singleShot(200, &impatient, &CancelToken::cancel);
  EXPECT_THROW(settle(std::move(first)), api::ApiCancelled);
  EXPECT_EQ(settle(std::move(second)).email, QString(kDemoEmail)) << "the renewal went on for the other caller";
  EXPECT_EQ(count("primary " + kRefresh), 1);
  EXPECT_EQ(api_->sessionGeneration(), 1u);
}

TEST_F(ApiSession, AFailedOperationKeepsARenewalThatARequestOutsideItMade) {
  signIn();
  const std::optional<QByteArray> before = cookies_->valueFor(apiUrl("primary"), "refresh_token");
  setFaults(R"([{"route": "/api/v1/public/auth/me", "status": 401, "times": 1}])");
  CancelToken operation;
  const auto failing = [this]() -> QCoro::Task<int> {
    // A request of no operation meets the 401 and renews the session meanwhile.
    auto outside = api_->me();
    co_await std::move(outside);
    throw answers::AnswerFormatError("the operation itself fails");
  };
  EXPECT_THROW(settle(api_->sessionOperation<int>(&operation, failing)), answers::AnswerFormatError);
  EXPECT_EQ(count("primary " + kRefresh), 1);
  const std::optional<QByteArray> after = cookies_->valueFor(apiUrl("primary"), "refresh_token");
  ASSERT_TRUE(after);
  EXPECT_NE(after, before) << "the renewed session was not rolled back";
  EXPECT_EQ(settle(api_->me()).email, QString(kDemoEmail));
  EXPECT_EQ(count("primary " + kRefresh), 1) << "and needs no second renewal";
}

TEST_F(ApiSession, AnUnauthorizedAnswerArrivingAfterARenewalIsRepeatedWithoutAnother) {
  signIn();
  // One request is refused at once and renews; the other's refusal comes
  // later (or, on a slow machine, joins the renewal still running).
  setFaults(R"([{"route": "/api/v1/public/auth/me", "status": 401, "times": 1},
                {"route": "/api/v1/public/auth/me", "status": 401, "delay_ms": 1000, "times": 1}])");
  // The late 401 was earned with the old cookies. When it arrives the generation has already moved
  // on, so the client only repeats the request with the new session. Another renewal would rotate
  // the tokens again for nothing.
  QCoro::Task<api::OrvantisUser> first = api_->me();
  QCoro::Task<api::OrvantisUser> second = api_->me();
  EXPECT_EQ(settle(std::move(first)).email, QString(kDemoEmail));
  EXPECT_EQ(settle(std::move(second)).email, QString(kDemoEmail));
  EXPECT_EQ(count("primary " + kRefresh), 1);
  EXPECT_EQ(api_->sessionGeneration(), 1u);
}

TEST_F(ApiSession, SignOutForgetsTheSessionEvenWithoutAnAnswer) {
  for (const bool reachable : {true, false}) {
    newApi();
    signIn();
    // On the second pass the connection is reset, so the service never confirms the sign-out.
    // settle would rethrow an error, so the call must also end without one.
    setFaults(reachable ? "[]" : R"([{"route": "/api/v1/public/auth/logout", "reset": true}])");
    settle(api_->logout());
    EXPECT_EQ(cookies_->size(), 0u) << "reachable " << reachable;
    EXPECT_FALSE(settle(api_->hasSavedAccountSession())) << "reachable " << reachable;
  }
}

TEST_F(ApiSession, CookieStorageFailuresAreStorageErrors) {
  // The service accepts this sign-in, but its cookies cannot be kept. The failure is reported as
  // storage and without a status, since the answer itself was not the problem.
  cookies_->failSaves = true;
  auto failure = apiFailure(api_->login(kDemoEmail, kDemoPassword));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind(), ApiErrorKind::storage);
  EXPECT_STREQ(failure->what(), "Session storage is unavailable");
  EXPECT_FALSE(failure->statusCode());

  newApi();
  // Here the failure comes before the request. Sending it without cookies would make a signed-in
  // person look signed out.
  cookies_->failLoads = true;
  failure = apiFailure(api_->testerState());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind(), ApiErrorKind::storage);
  EXPECT_FALSE(api_->onCdnRoute()) << "a storage failure is no reason to change hosts";
  EXPECT_EQ(count("primary GET /api/v1/public/tester"), 0) << "nothing is sent without the session's cookies";
}

TEST_F(ApiSession, ACancelledTokenEndsTheRequest) {
  CancelToken before;
  before.cancel();
  EXPECT_THROW(settle(api_->me(&before)), api::ApiCancelled);

  setFaults(R"([{"route": "/api/v1/public/auth/me", "stall": true}])");
  CancelToken during;
  QCoro::Task<api::OrvantisUser> pending = api_->me(&during);
  during.cancel();
  EXPECT_THROW(settle(std::move(pending)), api::ApiCancelled);
  EXPECT_FALSE(api_->onCdnRoute());
}

TEST_F(ApiSession, AFailedSessionOperationRollsTheCookiesBack) {
  const auto failing = [this]() -> QCoro::Task<int> {
    co_await api_->login(kDemoEmail, kDemoPassword);
    throw answers::AnswerFormatError("failed after the service set the session");
  };
  EXPECT_THROW(settle(api_->sessionOperation<int>(nullptr, failing)), answers::AnswerFormatError);
  EXPECT_EQ(cookies_->size(), 0u);

  EXPECT_THROW(settle(api_->existingSessionOperation<int>(nullptr, failing)), answers::AnswerFormatError);
  EXPECT_TRUE(cookies_->valueFor(apiUrl("primary"), "access_token")) << "kept without rollback";

  const auto succeeding = [this]() -> QCoro::Task<int> { co_return (co_await api_->testerState()).eligible ? 7 : 0; };
  EXPECT_EQ(settle(api_->sessionOperation<int>(nullptr, succeeding)), 7);
}

}  // namespace
}  // namespace orvantis::testing

// How answers and their absence become the client's errors: statuses with
// and without the service's reason, time-outs, resets, redirects that carry
// a session, and answers without the form their operation requires.

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "app/core/api/api_error.h"
#include "tests/app/core/api/api_service_fixture.h"

namespace orvantis::testing {
namespace {

using api::ApiErrorKind;
using namespace std::chrono_literals;

// setFaults takes a JSON array of rules, so a single rule is wrapped in one: {"status": 400}
// becomes [{"status":400}]. A new call to setFaults replaces the earlier list, which lets the
// loops below install one rule per row.
std::string fault(const nlohmann::json& rule) { return nlohmann::json::array({rule}).dump(); }

class ApiFailures : public ApiServiceTest {};

TEST_F(ApiFailures, StatusesBecomeServerErrorsWithTheServiceReason) {
  const struct {
    int status;
    const char* body;
    const char* contentType;
    const char* message;
  } cases[] = {
      {400, R"({"detail": "Invalid verification code"})", "application/json", "Invalid verification code"},
      {422, R"({"detail": [{"loc": ["body", "email"], "msg": "field required"}, {"msg": "second"}]})",
       "application/json", "field required"},
      {422, R"({"detail": []})", "application/json", "HTTP 422"},
      {403, R"({"detail": [{"message": "not msg"}]})", "application/json", "HTTP 403"},
      {409, R"({"detail": ""})", "application/json", "HTTP 409"},
      {500, R"({"detail": 5})", "application/json", "HTTP 500"},
      {502, "<html><body>Bad gateway</body></html>", "text/html", "HTTP 502"},
      {404, "[\"detail\"]", "application/json", "HTTP 404"},
      {405, R"({"detail": "Method Not Allowed"})", "application/json", "Method Not Allowed"},
  };
  for (const auto& testCase : cases) {
    setFaults(fault({{"route", "/api/v1/public/notifications"},
                     {"status", testCase.status},
                     {"body", testCase.body},
                     {"content_type", testCase.contentType}}));
    const auto failure = apiFailure(api_->notices());
    ASSERT_TRUE(failure) << testCase.status;
    EXPECT_EQ(failure->kind(), ApiErrorKind::server) << testCase.status << ": on the primary even 405 is the server's";
    EXPECT_EQ(failure->statusCode(), testCase.status);
    EXPECT_STREQ(failure->what(), testCase.message) << testCase.status;
  }
  EXPECT_FALSE(api_->onCdnRoute());
}

TEST_F(ApiFailures, AnswersThatAreNotObjectsReadAsEmpty) {
  for (const char* body : {"[1, 2]", "not json", "", "\"text\""}) {
    setFaults(fault({{"route", "/api/v1/public/notifications"}, {"status", 200}, {"body", body}}));
    EXPECT_TRUE(settle(api_->notices()).empty()) << body;
    setFaults(fault({{"route", "/api/v1/public/tester"}, {"status", 200}, {"body", body}}));
    EXPECT_EQ(settle(api_->testerState()), api::TesterState{}) << body;
  }
}

TEST_F(ApiFailures, NoAnswerBecomesATransportKind) {
  const struct {
    const char* name;
    nlohmann::json rule;
    ApiErrorKind kind;
    const char* message;
  } cases[] = {
      {"stall",
       {{"route", "/api/v1/public/notifications"}, {"stall", true}},
       ApiErrorKind::timeout,
       "Сервер не отвечает. Попробуйте ещё раз."},
      {"reset",
       {{"route", "/api/v1/public/notifications"}, {"reset", true}},
       ApiErrorKind::noConnection,
       "Нет связи с orvantis.test. Проверьте интернет."},
  };
  for (const auto& testCase : cases) {
    newApi(1s);
    setFaults(fault(testCase.rule));
    const auto failure = apiFailure(api_->notices());
    ASSERT_TRUE(failure) << testCase.name;
    EXPECT_EQ(failure->kind(), testCase.kind) << testCase.name;
    EXPECT_STREQ(failure->what(), testCase.message) << testCase.name;
    EXPECT_FALSE(failure->statusCode()) << testCase.name;
    EXPECT_TRUE(api_->onCdnRoute()) << testCase.name << ": tried on the CDN too";
  }
}

TEST_F(ApiFailures, TheServiceIsTrustedOnlyThroughItsCa) {
  api::ApiSettings systemOnly = settings();
  systemOnly.extraCaFile.clear();
  api::OrvantisApi untrusting(systemOnly, *cookies_);
  const auto failure = apiFailure(untrusting.notices());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind(), ApiErrorKind::network);
  EXPECT_STREQ(failure->what(), "SslHandshakeFailedError");
  EXPECT_TRUE(untrusting.onCdnRoute()) << "tried on the CDN too";
  EXPECT_TRUE(journal().empty()) << "no request crossed an untrusted connection";

  EXPECT_EQ(settle(api_->notices()).size(), 1u) << "with the CA the same request passes";
}

// The rule is limited to the primary host, so the repeat on the CDN gets a real answer and the
// caller sees a normal result. The only traces of the failure are the changed route and the
// preference for downloads.
TEST_F(ApiFailures, APrimaryFailureAloneIsHiddenByTheCdn) {
  for (const char* kind : {"stall", "reset"}) {
    newApi(1s);
    // The loop variable is the key of the fault itself, so the rule holds "stall": true on the
    // first pass and "reset": true on the second.
    setFaults(fault({{"host", "primary"}, {"route", "/api/v1/public/capabilities"}, {kind, true}}));
    EXPECT_TRUE(settle(api_->groupSubscriptionsCapabilities()).groupSubscriptionsEnabled) << kind;
    EXPECT_TRUE(api_->onCdnRoute()) << kind;
    EXPECT_TRUE(api_->preferCdnForDownloads()) << kind;
  }
}

// Asking for a verification mail changes something on the service, and after a time-out nobody
// knows whether the request took effect. The client therefore reports the time-out at once and
// stays on the primary route, whereas a stalled read moves to the CDN.
TEST_F(ApiFailures, AStallOnAChangeIsATimeoutWithoutTheCdn) {
  newApi(1s);
  setFaults(fault({{"route", "/api/v1/public/auth/email/request-verification"}, {"stall", true}}));
  const auto failure = apiFailure(api_->requestEmailVerification(QString(kDemoEmail)));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind(), ApiErrorKind::timeout);
  EXPECT_STREQ(failure->what(), "Сервер не отвечает. Попробуйте ещё раз.");
  EXPECT_FALSE(api_->onCdnRoute());
}

TEST_F(ApiFailures, ARedirectCarryingASessionStoresNothing) {
  const struct {
    const char* route;
    std::function<QCoro::Task<>(api::OrvantisApi&)> call;
  } cases[] = {
      {"/api/v1/public/auth/login", [](api::OrvantisApi& api) { return api.login(kDemoEmail, kDemoPassword); }},
      {"/api/v1/public/notifications", [](api::OrvantisApi& api) -> QCoro::Task<> { co_await api.notices(); }},
  };
  for (const int status : {301, 302, 307, 308}) {
    for (const auto& testCase : cases) {
      setFaults(fault({{"route", testCase.route},
                       {"status", status},
                       {"location", service_->base("primary") + "/elsewhere"},
                       {"session_cookies_for", kDemoEmail}}));
      const auto failure = apiFailure(testCase.call(*api_));
      ASSERT_TRUE(failure) << testCase.route << " " << status;
      EXPECT_EQ(failure->kind(), ApiErrorKind::server);
      EXPECT_EQ(failure->statusCode(), status);
      EXPECT_EQ(std::string(failure->what()), "HTTP " + std::to_string(status));
    }
  }
  EXPECT_EQ(cookies_->size(), 0u);
  EXPECT_EQ(cookies_->storedAnswers(), 0);
  for (const std::string& entry : journal()) EXPECT_EQ(entry.find("/elsewhere"), std::string::npos) << "not followed";
}

// The statuses here are 200 or 202, so what is refused is the form of the answer, and each
// operation reports it with its own text. Taking such an answer as success would tell the person
// that a change was confirmed when it was not.
TEST_F(ApiFailures, AnswersWithoutTheirRequiredFormAreFormatErrors) {
  using Call = std::function<QCoro::Task<>(api::OrvantisApi&)>;
  // Operations that return a value are wrapped in coroutines that discard it, and the others hand
  // their task on directly. The lambdas capture nothing and hold only a reference to the client,
  // which must outlive the task.
  const Call capabilities = [](api::OrvantisApi& api) -> QCoro::Task<> {
    co_await api.groupSubscriptionsCapabilities();
  };
  // The five rows for this call go from the outside in: an object in place of the list, the number
  // 7 as an entry, an ID of 0, a time that does not parse, and two entries that are valid alone
  // but share ID 3, although their groups are 8 and 9.
  const Call invitations = [](api::OrvantisApi& api) -> QCoro::Task<> { co_await api.ownGroupInvitations(); };
  const Call profile = [](api::OrvantisApi& api) -> QCoro::Task<> { co_await api.ownGroupProfileUrl(); };
  const Call deleteDevice = [](api::OrvantisApi& api) -> QCoro::Task<> {
    // This ID is well formed on purpose. A malformed one would be refused before any request, and
    // the row would never reach the check of the answer.
    co_await api.deleteGroupDevice(QStringLiteral("gd1_Own3rLapt0pAAAAAAAAAAA"));
  };
  const Call invite = [](api::OrvantisApi& api) { return api.issueGroupInvitation(QStringLiteral("a@b.test")); };
  const Call accept = [](api::OrvantisApi& api) { return api.acceptGroupInvitation(31); };
  // The matching row answers with the string "true", which does not count as the boolean the
  // confirmation needs.
  const Call reject = [](api::OrvantisApi& api) { return api.rejectGroupInvitation(31); };
  const Call revoke = [](api::OrvantisApi& api) { return api.revokeOwnGroupInvitation(); };
  // The reservation row sends 1.5 as group_id: a number alone is not enough, it has to be a whole
  // one.
  const Call reserve = [](api::OrvantisApi& api) { return api.reserveOwnGroup(); };
  const Call cancelGroup = [](api::OrvantisApi& api) { return api.cancelOwnPendingGroup(); };
  const struct {
    // Routes with an ID are given as patterns, such as {id}, and a rule matches them whatever ID
    // the call puts in the path.
    const char* route;
    // The status is part of the required form. For invitations the 202 row fails on its body,
    // while the 200 row fails as an unexpected POST response before its body counts.
    int status;
    // The capabilities bodies show that fields are also checked against each other: version 1 with
    // group_subscriptions_enabled true but the read flag false is refused, as are version 2 and
    // the string "yes" for a flag.
    const char* body;
    Call call;
    const char* message;
  } cases[] = {
      {"/api/v1/public/capabilities", 200, "not json", capabilities, "Invalid group capabilities response"},
      {"/api/v1/public/capabilities", 200, R"({"version": 2, "group_subscriptions_enabled": false,
        "group_subscriptions_read_enabled": false})",
       capabilities, "Invalid group capabilities response"},
      {"/api/v1/public/capabilities", 200, R"({"version": 1, "group_subscriptions_enabled": true,
        "group_subscriptions_read_enabled": false})",
       capabilities, "Invalid group capabilities response"},
      {"/api/v1/public/capabilities", 200, R"({"version": 1, "group_subscriptions_enabled": "yes",
        "group_subscriptions_read_enabled": true})",
       capabilities, "Invalid group capabilities response"},
      {"/api/v1/public/groups/invitations/mine", 200, R"({"invitations": {}})", invitations,
       "Invalid incoming invitation list"},
      {"/api/v1/public/groups/invitations/mine", 200, R"({"invitations": [7]})", invitations,
       "Invalid incoming invitation"},
      {"/api/v1/public/groups/invitations/mine", 200,
       R"({"invitations": [{"invitation_id": 0, "group_id": 8, "owner_name": "A", "expires_at": "2030-01-01T00:00:00Z"}]})",
       invitations, "Invalid incoming invitation"},
      {"/api/v1/public/groups/invitations/mine", 200,
       R"({"invitations": [{"invitation_id": 3, "group_id": 8, "owner_name": "A", "expires_at": "soon"}]})",
       invitations, "Invalid incoming invitation"},
      {"/api/v1/public/groups/invitations/mine", 200,
       R"({"invitations": [{"invitation_id": 3, "group_id": 8, "owner_name": "A", "expires_at": "2030-01-01T00:00:00Z"},
                           {"invitation_id": 3, "group_id": 9, "owner_name": "B", "expires_at": "2030-01-01T00:00:00Z"}]})",
       invitations, "Duplicate incoming invitation ID"},
      {"/api/v1/public/subscription/group/profile", 200, R"({"subscription_url": ""})", profile,
       "Group profile URL missing"},
      {"/api/v1/public/subscription/group/devices/{device}", 200, R"({"deleted": true})", deleteDevice,
       "Invalid group device deletion response"},
      {"/api/v1/public/groups/mine/invitations", 202, R"({"status": "accepted", "known": true})", invite,
       "Invalid invitation submission response"},
      {"/api/v1/public/groups/mine/invitations", 200, R"({"status": "accepted"})", invite,
       "Unexpected POST response for /groups/mine/invitations"},
      {"/api/v1/public/groups/invitations/{id}/accept", 200, R"({"group_id": 8, "status": "active"})", accept,
       "Invalid group acceptance response"},
      {"/api/v1/public/groups/invitations/{id}/reject", 200, R"({"rejected": "true"})", reject,
       "Group invitation rejection not confirmed"},
      {"/api/v1/public/groups/mine/invitations/current", 200, R"({})", revoke,
       "Group invitation revocation not confirmed"},
      {"/api/v1/public/groups/mine", 200, R"({"group_id": 1.5, "status": "pending_provisioning"})", reserve,
       "Invalid group reservation response"},
      {"/api/v1/public/groups/mine", 200, R"({})", cancelGroup, "Unexpected DELETE response for /groups/mine"},
  };
  for (const auto& testCase : cases) {
    setFaults(fault({{"route", testCase.route}, {"status", testCase.status}, {"body", testCase.body}}));
    EXPECT_EQ(formatFailure(testCase.call(*api_)), testCase.message) << testCase.route << " " << testCase.body;
  }
}

// The checks run in the client: an invitation ID must be positive, and a device ID must have the
// right prefix, length and characters. A slash matters most, because the ID becomes part of the
// request path and would change the route.
TEST_F(ApiFailures, MalformedIdentifiersAreRefusedBeforeAnyRequest) {
  EXPECT_EQ(formatFailure(api_->acceptGroupInvitation(0)), "Invalid group invitation ID");
  EXPECT_EQ(formatFailure(api_->rejectGroupInvitation(-4)), "Invalid group invitation ID");
  for (const char* id : {"gd1_short", "gd2_Own3rLapt0pAAAAAAAAAAA", "gd1_Own3rLapt0pAAAAAAAAAA/", ""}) {
    EXPECT_EQ(formatFailure(api_->deleteGroupDevice(QString::fromLatin1(id))), "Invalid group device ID") << id;
  }
  // The empty journal is the real proof. The service might refuse these IDs as well, but then a
  // request would have been recorded.
  EXPECT_TRUE(journal().empty());
}

}  // namespace
}  // namespace orvantis::testing

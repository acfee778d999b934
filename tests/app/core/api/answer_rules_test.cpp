// The client's rules that need no service: the CDN window, the service's
// reason in an answer, the diagnostic action of a path, the registration
// body, and the lenient models of the read answers.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/core/api/api_error.h"
#include "app/core/api/cdn_fallback_window.h"
#include "app/core/api/diagnostic_action.h"
#include "app/core/api/error_detail.h"
#include "app/core/api/notice.h"
#include "app/core/api/orvantis_subscription.h"
#include "app/core/api/orvantis_user.h"
#include "app/core/api/registration_form.h"
#include "app/core/diagnostics/failure_category.h"

namespace orvantis::api {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The window includes the moment of the failure and excludes its end: a failure at 1000 ms prefers
// the CDN up to 60999 ms and returns to the direct host at 61000 ms.
TEST(CdnFallbackWindow, PrefersTheCdnForSixtySecondsAfterEachFailure) {
  std::chrono::milliseconds now = 1000ms;
  // The clock is captured by reference, so assigning to now moves the time that the window sees
  // without any waiting.
  CdnFallbackWindow window([&now] { return now; });
  EXPECT_FALSE(window.preferCdn());
  window.directFailed();
  const struct {
    std::chrono::milliseconds at;
    bool prefer;
  } moments[] = {{1000ms, true}, {60999ms, true}, {61000ms, false}, {1000000ms, false}};
  for (const auto& moment : moments) {
    now = moment.at;
    EXPECT_EQ(window.preferCdn(), moment.prefer) << moment.at.count();
  }
  // The last row left the clock at 1000000 ms, so this failure opens a window that ends at 1060000
  // ms, and 1059999 ms is its last millisecond.
  window.directFailed();
  now = 1059999ms;
  EXPECT_TRUE(window.preferCdn()) << "a later failure starts a new window";
  // The time is still inside the window here, so the change of answer comes from clear() and not
  // from expiry.
  window.clear();
  EXPECT_FALSE(window.preferCdn());
}

// A string is taken as it is, and a list gives the msg of its first entry. The empty cases differ:
// an empty detail string counts as no reason, while an empty msg inside a list is returned as an
// empty string. Entries that are not objects, a msg that is not text, and a single object in place
// of the list give nothing.
TEST(ErrorDetail, TakesTheTextOrTheFirstValidationMessage) {
  const struct {
    const char* body;
    std::optional<std::string> detail;
  } cases[] = {
      {R"({"detail": "Email already registered"})", "Email already registered"},
      {R"({"detail": [{"msg": "first"}, {"msg": "second"}]})", "first"},
      {R"({"detail": [{"msg": ""}]})", ""},
      {R"({"detail": ""})", std::nullopt},
      {R"({"detail": []})", std::nullopt},
      {R"({"detail": ["text"]})", std::nullopt},
      {R"({"detail": [{"msg": 4}]})", std::nullopt},
      {R"({"detail": {"msg": "not a list"}})", std::nullopt},
      {R"({"message": "other key"})", std::nullopt},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(detailOf(Json::parse(testCase.body)), testCase.detail) << testCase.body;
  }
}

// Fixed paths must match in full, so a trailing slash or an extra segment makes them unknown.
// Sealed paths match by their beginning because the rest varies, and the slash after "/sealed"
// belongs to that beginning.
TEST(DiagnosticActionOfPath, ExactPathsThenSealed) {
  const struct {
    const char* path;
    DiagnosticAction action;
  } cases[] = {
      {"/auth/login", DiagnosticAction::login},
      {"/auth/register", DiagnosticAction::register_},
      {"/auth/me", DiagnosticAction::session},
      {"/auth/refresh", DiagnosticAction::refresh},
      {"/auth/email/request-verification", DiagnosticAction::emailRequest},
      {"/auth/password-recovery/confirm", DiagnosticAction::recoveryConfirm},
      {"/tester/leave", DiagnosticAction::tester},
      {"/sealed/abc-_", DiagnosticAction::sealedAuth},
      {"/auth/login/", DiagnosticAction::unknown},
      {"/subscription/current/x", DiagnosticAction::unknown},
      {"/groups/mine", DiagnosticAction::unknown},
      {"/sealed", DiagnosticAction::unknown},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(diagnosticAction(QString::fromLatin1(testCase.path)), testCase.action) << testCase.path;
  }
}

TEST(RegistrationBody, KeepsItsOrderAndLeavesOutWhatIsEmpty) {
  const struct {
    RegistrationForm form;
    const char* body;
  } cases[] = {
      {{"a@b.test", "long-enough-1", "", std::nullopt, false}, R"({"email":"a@b.test","password":"long-enough-1"})"},
      {{"a@b.test", "p", "  Ann  ", QStringLiteral("  "), false},
       R"({"email":"a@b.test","password":"p","name":"Ann"})"},
      {{"a@b.test", "p", "", QStringLiteral(" FRIEND "), true},
       R"({"email":"a@b.test","password":"p","referral_code":"FRIEND","terms_accepted":true,)"
       R"("privacy_acknowledged":true,"legal_version":"2026-09-28-draft"})"},
  };
  for (const auto& testCase : cases) EXPECT_EQ(registrationBody(testCase.form).dump(), testCase.body);
  EXPECT_EQ(referralApplied(Json::parse(R"({"referral_applied": false})")), std::optional<bool>(false));
  EXPECT_EQ(referralApplied(Json::parse(R"({"referral_applied": "true"})")), std::nullopt);
  EXPECT_EQ(referralApplied(Json::object()), std::nullopt);
}

// A field of the wrong type is treated like an absent one and does not fail the whole answer: the
// numeric name becomes empty, and "yes" does not count as verified. A fractional id is cut to its
// whole part, 123.9 to 123.
TEST(OrvantisUserAnswer, DefaultsForWhatIsAbsentOrMistyped) {
  const OrvantisUser user = OrvantisUser::fromJson(
      Json::parse(R"({"name": 5, "is_email_verified": "yes", "email": "a@b.test", "telegram_id": 123.9,
                      "username": null})"));
  EXPECT_EQ(user.name, QString());
  EXPECT_EQ(user.authType, QStringLiteral("EMAIL"));
  EXPECT_FALSE(user.isEmailVerified);
  EXPECT_EQ(user.email, QStringLiteral("a@b.test"));
  EXPECT_EQ(user.telegramId, 123);
  EXPECT_FALSE(user.username);
  // This is 2^53 + 1, which a double cannot hold; passing through one would turn it into
  // 9007199254740992.
  EXPECT_EQ(OrvantisUser::fromJson(Json::parse(R"({"telegram_id": 9007199254740993})")).telegramId, 9007199254740993)
      << "64-bit numbers survive";
}

// A started day counts as a whole one: 24 hours leave 1 day, one second more makes 2, and a single
// remaining second is still 1. From the moment of expiry on the result stays at 0 and does not go
// negative. A date that cannot be parsed gives no count.
TEST(OrvantisSubscriptionAnswer, ExpiryAndDaysLeft) {
  // A fixed present, passed to daysLeft, keeps the rows independent of the day the test runs.
  const QDateTime now = QDateTime::fromString(QStringLiteral("2030-01-10T12:00:00Z"), Qt::ISODate);
  const struct {
    const char* expireAt;
    std::optional<std::int64_t> daysLeft;
  } cases[] = {
      {"2030-01-11T12:00:00Z", 1}, {"2030-01-11T12:00:01Z", 2}, {"2030-01-10T12:00:01Z", 1},
      {"2030-01-10T12:00:00Z", 0}, {"2029-12-01T00:00:00Z", 0}, {"not a date", std::nullopt},
  };
  for (const auto& testCase : cases) {
    const auto subscription =
        OrvantisSubscription::fromJson(Json{{"url", "https://x/y"}, {"expire_at", testCase.expireAt}});
    EXPECT_EQ(subscription.daysLeft(now), testCase.daysLeft) << testCase.expireAt;
  }
  EXPECT_EQ(OrvantisSubscription::fromJson(Json::object()).expireAt, std::nullopt) << "absent: no expiry at all";
  EXPECT_TRUE(OrvantisSubscription::fromJson(Json{{"status", "active"}}).isActive());
  // The limit accepts a fraction and drops it, unlike the used traffic, where 10.7 gives nothing.
  EXPECT_EQ(OrvantisSubscription::fromJson(Json{{"traffic_limit", 10.7}}).trafficLimit, 10);
}

// Zero is a real measurement and must stay distinct from nothing, which means that the service
// gave no usable figure.
TEST(OrvantisSubscriptionAnswer, UsedTrafficIsAnIntegerOrNothing) {
  const struct {
    const char* answer;
    std::optional<std::int64_t> used;
  } cases[] = {
      {R"({"used_traffic_bytes": 1073741824})", 1073741824},
      {R"({"used_traffic_bytes": 0})", 0},
      {R"({"used_traffic_bytes": 10.7})", std::nullopt},
      {R"({"used_traffic_bytes": "5"})", std::nullopt},
      {R"({"used_traffic_bytes": null})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(OrvantisSubscription::fromJson(Json::parse(testCase.answer)).usedTrafficBytes, testCase.used)
        << testCase.answer;
  }
}

TEST(NoticeList, SkipsIncompleteNoticesAndSortsByImportance) {
  const Json list = Json::parse(R"([
    {"id": 1, "title": "i", "body": "b"},
    {"id": 2, "importance": "danger", "title": "d", "body": "b", "action_label": "Open", "action_url": 5},
    {"id": 3, "importance": "warn", "title": "w", "body": "b"},
    {"id": "4", "title": "t", "body": "b"},
    {"id": 5, "title": "t"},
    {"id": 6.5, "title": "t", "body": "b"},
    "text"
  ])");
  const std::vector<Notice> notices = Notice::listFrom(list);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].id, 2);
  EXPECT_EQ(notices[0].actionLabel, QStringLiteral("Open"));
  EXPECT_FALSE(notices[0].actionUrl);
  EXPECT_EQ(notices[1].id, 3);
  EXPECT_EQ(notices[2].importance, NoticeImportance::info);
  EXPECT_TRUE(Notice::listFrom(Json::object()).empty());
}

// A status wins over the kind: routeUnavailable with 405 is "http_405", and without a status it is
// "state". A storage failure has no category of its own here and ends as the general "failure".
TEST(OrvantisApiExceptionCategory, StatusThenKind) {
  const struct {
    OrvantisApiException error;
    const char* category;
  } cases[] = {
      {OrvantisApiException(ApiErrorKind::server, "HTTP 502", 502), "http_502"},
      {OrvantisApiException(ApiErrorKind::routeUnavailable, "x", 405), "http_405"},
      {OrvantisApiException(ApiErrorKind::routeUnavailable, "x"), "state"},
      {OrvantisApiException(ApiErrorKind::timeout, "x"), "timeout"},
      {OrvantisApiException(ApiErrorKind::noConnection, "x"), "socket"},
      {OrvantisApiException(ApiErrorKind::storage, "x"), "failure"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(failureCategory(std::make_exception_ptr(testCase.error)), testCase.category) << testCase.error.what();
  }
}

}  // namespace
}  // namespace orvantis::api

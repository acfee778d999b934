// What a person may enter as a subscription, the CDN mirror of a link, and
// the group profile marker.

#include <gtest/gtest.h>

#include "app/core/account/group_profile_marker.h"
#include "app/core/account/subscription_links.h"

namespace orvantis::account {
namespace {

const ServiceHosts kHosts{.cdn = QStringLiteral("cdn.orvantis.test"), .subscription = QStringLiteral("sub.orvantis.test"), .siteDomain = QStringLiteral("orvantis.test")};
const ServiceHosts kDevHosts{.cdn = QStringLiteral("127.0.0.2:47443"), .subscription = QStringLiteral("127.0.0.1:47444"), .siteDomain = QStringLiteral("127.0.0.1:47443")};

TEST(SubscriptionInput, NormalisesCodesAndOwnLinksOnly) {
  struct Case {
    const char* input;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {" AbC-12_z ", QStringLiteral("https://sub.orvantis.test/AbC-12_z")},
      {"code.with.dots", std::nullopt},
      {"код", std::nullopt},
      {"https://sub.orvantis.test/AbC", QStringLiteral("https://sub.orvantis.test/AbC")},
      {"sub.orvantis.test/AbC", QStringLiteral("https://sub.orvantis.test/AbC")},
      {"https://cdn.orvantis.test/sub/AbC", QStringLiteral("https://cdn.orvantis.test/sub/AbC")},
      {"https://cdn.orvantis.test/AbC", std::nullopt},
      {"http://sub.orvantis.test/AbC", std::nullopt},
      {"https://sub.orvantis.test.evil.example/AbC", std::nullopt},
      {"https://user@sub.orvantis.test/AbC", std::nullopt},
      {"https://sub.orvantis.test/AbC?x=1", std::nullopt},
      {"https://example.com/AbC", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalizeSubscriptionInput(QString::fromUtf8(c.input), kHosts), c.expected) << c.input;
  }
  // Every character here is allowed in a code, so only the length can cause the refusal.
  EXPECT_EQ(normalizeSubscriptionInput(QString(129, QLatin1Char('a')), kHosts), std::nullopt) << "129 characters";
  EXPECT_EQ(normalizeSubscriptionInput(QStringLiteral("AbC"), kDevHosts), QStringLiteral("https://127.0.0.1:47444/AbC"));
}

TEST(SubscriptionMirror, ComparesTheParsedAuthority) {
  struct Case {
    const char* link;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"https://sub.orvantis.test/AbC", QStringLiteral("https://cdn.orvantis.test/sub/AbC")},
      {"https://SUB.orvantis.test//AbC", QStringLiteral("https://cdn.orvantis.test/sub/AbC")},
      {"https://sub.orvantis.test/", std::nullopt},
      {"https://sub.orvantis.test.evil.example/AbC", std::nullopt},
      {"https://sub.orvantis.test:8443/AbC", std::nullopt},
      {"http://sub.orvantis.test/AbC", std::nullopt},
      {"https://cdn.orvantis.test/sub/AbC", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(subscriptionViaCdn(QString::fromUtf8(c.link), kHosts), c.expected) << c.link;
  EXPECT_EQ(subscriptionViaCdn(QStringLiteral("https://127.0.0.1:47444/AbC"), kDevHosts),
            QStringLiteral("https://127.0.0.2:47443/sub/AbC"));
  EXPECT_EQ(subscriptionViaCdn(QStringLiteral("https://127.0.0.1:47443/AbC"), kDevHosts), std::nullopt)
      << "another port of the same address is another host";
}

groups::GroupSubscriptionRead activeGroup() {
  // nlohmann reads a brace list as an object when each element is a pair starting with a string.
  // The members list holds two objects instead, so it becomes an array.
  const nlohmann::json group = {
      {"status", "active"},       {"subscription_id", 41},    {"role", "MEMBER"},
      {"traffic_used", 1},        {"traffic_limit", 10},      {"device_count", 0},
      {"device_limit", 6},
      {"members",
       {{{"user_id", 2}, {"display_name", "Owner"}, {"role", "OWNER"}},
        {{"user_id", 3}, {"display_name", "Member"}, {"role", "MEMBER"}}}}};
  // The group and its devices come as two separate responses. The explicit empty array agrees with
  // the device_count of 0 above.
  return groups::GroupSubscriptionRead::fromResponses(group, {{"status", "active"}, {"devices", nlohmann::json::array()}});
}

// The group stays the same throughout, so a changed marker can only come from the user or the
// link. A marker needs an email or a Telegram id, and also a link that is not empty.
TEST(GroupProfileMarker, NeedsAnIdentityAndFollowsEveryPart) {
  const groups::GroupSubscriptionRead group = activeGroup();
  api::OrvantisUser byEmail;
  byEmail.email = QStringLiteral("  Member@Orvantis.Test ");
  api::OrvantisUser sameEmail;
  sameEmail.email = QStringLiteral("member@orvantis.test");
  api::OrvantisUser byTelegram;
  byTelegram.telegramId = 77;
  const api::OrvantisUser nobody;

  const auto marker = groupProfileMarker(byEmail, group, QStringLiteral("vless://a"));
  // An assertion that ends the test, because the next line dereferences the marker.
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->size(), 64);
  EXPECT_EQ(groupProfileMarker(sameEmail, group, QStringLiteral("vless://a")), marker) << "trimmed, lower-cased";
  EXPECT_NE(groupProfileMarker(sameEmail, group, QStringLiteral("vless://b")), marker);
  EXPECT_NE(groupProfileMarker(byTelegram, group, QStringLiteral("vless://a")), marker);
  // The inequality above would also hold if there were no marker at all, so this checks that a
  // Telegram id alone is enough to get one.
  EXPECT_TRUE(groupProfileMarker(byTelegram, group, QStringLiteral("vless://a")));
  EXPECT_EQ(groupProfileMarker(nobody, group, QStringLiteral("vless://a")), std::nullopt);
  EXPECT_EQ(groupProfileMarker(byEmail, group, QString()), std::nullopt);
}

}  // namespace
}  // namespace orvantis::account

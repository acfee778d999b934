// The answers of the account's read operations against the local service:
// the subscription record, its devices, notices, testers' programme and
// group reads, with the cases where the service has none.

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "app/core/api/api_error.h"
#include "tests/app/core/api/api_service_fixture.h"

namespace orvantis::testing {
namespace {

// The control host takes a list of rules, so a single rule is wrapped in an array.
std::string fault(const nlohmann::json& rule) { return nlohmann::json::array({rule}).dump(); }

class ApiAnswers : public ApiServiceTest {
 protected:
  // The login result is dropped because a refused sign-in leaves settle as an exception and ends
  // the test there.
  void signInAs(const char* email, const char* password) { settle(api_->login(email, password)); }
};

// Reads the demo account's record field by field. The link is compared with the service's own base
// address, so the test does not depend on where the service listens.
TEST_F(ApiAnswers, SubscriptionRecordIsParsed) {
  signInAs(kDemoEmail, kDemoPassword);
  const auto subscription = settle(api_->subscription());
  ASSERT_TRUE(subscription);
  EXPECT_EQ(subscription->url, QString::fromStdString(service_->base("subscription") + "/demo-7Qm2kR9xWp"));
  EXPECT_EQ(subscription->status, QStringLiteral("ACTIVE"));
  EXPECT_TRUE(subscription->isActive());
  EXPECT_EQ(subscription->planName, QStringLiteral("Demo"));
  EXPECT_EQ(subscription->trafficLimit, 100) << "gigabytes";
  EXPECT_EQ(subscription->usedTrafficBytes, 1073741824);
  EXPECT_EQ(subscription->deviceLimit, 3);
  EXPECT_FALSE(subscription->isTrial);
  // Without an argument the count starts from the current time. Rounding up keeps slightly less
  // than 30 days at 30.
  EXPECT_EQ(subscription->daysLeft(), 30);
}

// A lapsed subscription is still a record, inactive and with 0 days left. None is returned for a
// 404, and also for a 200 whose body has no link, even if status and plan are filled in.
TEST_F(ApiAnswers, SubscriptionAbsentOrWithoutLinkIsNone) {
  signInAs("lapsed@orvantis.test", "orvantis-lapsed-1");
  const auto lapsed = settle(api_->subscription());
  ASSERT_TRUE(lapsed);
  EXPECT_FALSE(lapsed->isActive());
  EXPECT_EQ(lapsed->daysLeft(), 0);
  EXPECT_FALSE(lapsed->usedTrafficBytes);

  // A new client starts with empty cookies, so nothing of the lapsed account's session is carried
  // into the owner's sign-in.
  newApi();
  signInAs("owner@orvantis.test", "orvantis-owner-1");
  EXPECT_FALSE(settle(api_->subscription())) << "404: no personal subscription";
  EXPECT_FALSE(settle(api_->devices()));

  for (const char* body : {"{}", R"({"status": "ACTIVE", "plan_name": "Demo"})", "[]"}) {
    // Each call replaces the previous rule, so one body is in force per pass.
    setFaults(fault({{"route", "/api/v1/public/subscription/current"}, {"status", 200}, {"body", body}}));
    EXPECT_FALSE(settle(api_->subscription())) << body;
  }
}

// The device list is filled by downloads, not by the API: fetching the subscription link with
// device headers registers the device that the API then reports.
TEST_F(ApiAnswers, DevicesRegisteredByDownloadsAreListed) {
  signInAs(kDemoEmail, kDemoPassword);
  TrustedClient downloader(service_->caPath());
  const HttpResult download = downloader.send("GET", service_->base("subscription") + "/demo-7Qm2kR9xWp", {},
                                              {{"User-Agent", "orvantis/0.1.0"},
                                               {"x-hwid", "QXBpVGVzdERldmljZTAwMD"},
                                               {"x-device-os", "Linux"},
                                               {"x-ver-os", "Debian 12"},
                                               {"x-device-model", "Test bench"}});
  ASSERT_EQ(download.status, 200) << download.body.toStdString();

  const auto devices = settle(api_->devices());
  ASSERT_TRUE(devices);
  EXPECT_EQ(devices->maxCount, 3);
  EXPECT_EQ(devices->currentCount, static_cast<std::int64_t>(devices->devices.size()));
  const api::OrvantisDevice expected{QStringLiteral("Linux"), QStringLiteral("Test bench"),
                                     QStringLiteral("Debian 12")};
  // Searched for instead of comparing the whole list, as the account may have other devices. The
  // model carries three names and not the id sent in x-hwid.
  EXPECT_NE(std::find(devices->devices.begin(), devices->devices.end(), expected), devices->devices.end());

  setFaults(fault({{"route", "/api/v1/public/subscription/devices"},
                   {"status", 200},
                   {"body", R"({"devices": [{"platform": 7, "device_model": null}]})"}}));
  const auto odd = settle(api_->devices());
  ASSERT_TRUE(odd);
  // A device whose fields are mistyped or null stays in the list with empty fields. The counts are
  // read from the answer and not derived from the list, so they are 0 although one device is
  // listed.
  EXPECT_EQ(odd->devices, (std::vector<api::OrvantisDevice>{{}}));
  EXPECT_EQ(odd->currentCount, 0);
  EXPECT_EQ(odd->maxCount, 0);
}

TEST_F(ApiAnswers, NoticesTestersAndCapabilities) {
  signInAs(kDemoEmail, kDemoPassword);
  const auto notices = settle(api_->notices());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, QStringLiteral("Local service"));
  EXPECT_FALSE(notices[0].actionUrl);
  EXPECT_EQ(settle(api_->testerState()), (api::TesterState{false, true}));
  EXPECT_EQ(settle(api_->groupSubscriptionsCapabilities()), (groups::GroupCapabilities{true, true}));
}

// The owner sees the group, its two devices and a profile link; the invitee belongs to no active
// group yet but has an invitation waiting. The 404 for the invitee's profile becomes an empty
// result and not an exception.
TEST_F(ApiAnswers, GroupReadsOfOwnerAndInvitee) {
  signInAs("owner@orvantis.test", "orvantis-owner-1");
  const auto group = settle(api_->groupSubscription());
  ASSERT_TRUE(group);
  EXPECT_EQ(group->group.value("status", ""), "active");
  EXPECT_EQ(group->devices["devices"].size(), 2u);
  const auto profile = settle(api_->ownGroupProfileUrl());
  ASSERT_TRUE(profile);
  EXPECT_TRUE(profile->endsWith(QStringLiteral("/group-Vt4pL8wqZn")));

  newApi();
  signInAs("invitee@orvantis.test", "orvantis-invitee-1");
  EXPECT_FALSE(settle(api_->ownGroupProfileUrl())) << "404: in no active group";
  const auto invitations = settle(api_->ownGroupInvitations());
  ASSERT_EQ(invitations.size(), 1u);
  EXPECT_EQ(invitations[0].invitationId, 31);
  EXPECT_EQ(invitations[0].ownerName, QStringLiteral("Pending Host"));
  EXPECT_GT(invitations[0].expiresAt, QDateTime::currentDateTimeUtc());
}

}  // namespace
}  // namespace orvantis::testing

// When the home screen's account banners speak: the stage each subscription
// reaches, which dismissals hide it (by stage and by subscription period),
// and the dismissal as the preferences keep it.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include "app/core/account/account_banners.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/l10n/byte_counts.h"

namespace orvantis::account {
namespace {

const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
constexpr std::int64_t kLimitGib = 100;

api::OrvantisSubscription subscription(std::optional<qint64> secondsLeft, const char* status = "ACTIVE") {
  api::OrvantisSubscription s;
  s.status = QString::fromLatin1(status);
  if (secondsLeft) s.expireAt = kNow.addSecs(*secondsLeft);
  return s;
}

constexpr qint64 kDay = 24 * 3600;

// Active for 30 days with the traffic limit and the used share of it.
api::OrvantisSubscription withTraffic(std::int64_t limitGib, std::optional<double> usedShare) {
  api::OrvantisSubscription s = subscription(30 * kDay);
  s.trafficLimit = limitGib;
  if (usedShare) {
    s.usedTrafficBytes =
        static_cast<std::int64_t>(*usedShare * double(std::max<std::int64_t>(limitGib, 1)) * double(l10n::kGibibyte));
  }
  return s;
}

TEST(ExpiryBannerStage, FollowsTheDaysLeftAndTheStatus) {
  struct Case {
    const char* what;
    api::OrvantisSubscription subscription;
    std::optional<ExpiryStage> stage;
  };
  const Case cases[] = {
      {"a month left", subscription(30 * kDay), std::nullopt},
      {"six days left", subscription(6 * kDay), std::nullopt},
      {"five days left", subscription(5 * kDay), ExpiryStage::soon},
      {"two days left", subscription(2 * kDay), ExpiryStage::soon},
      {"a day and a minute left", subscription(kDay + 60), ExpiryStage::soon},
      {"exactly a day left", subscription(kDay), ExpiryStage::today},
      {"three hours left", subscription(3 * 3600), ExpiryStage::today},
      {"ended three days ago", subscription(-3 * kDay), ExpiryStage::ended},
      {"not active, with a month on its date", subscription(30 * kDay, "EXPIRED"), ExpiryStage::ended},
      {"not active, without a date", subscription(std::nullopt, "SUSPENDED"), ExpiryStage::ended},
      {"active without a date: nothing to count down", subscription(std::nullopt), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(expiryStage(c.subscription, kNow), c.stage) << c.what;
}

TEST(TrafficBannerStage, FollowsTheShareOfTheLimitUsed) {
  api::OrvantisSubscription expired = withTraffic(kLimitGib, 1.0);
  expired.status = QStringLiteral("EXPIRED");
  api::OrvantisSubscription endedDate = withTraffic(kLimitGib, 1.0);
  endedDate.expireAt = kNow.addSecs(-kDay);
  api::OrvantisSubscription noDate = withTraffic(kLimitGib, 1.0);
  noDate.expireAt.reset();
  struct Case {
    const char* what;
    api::OrvantisSubscription subscription;
    std::optional<TrafficStage> stage;
  };
  const Case cases[] = {
      {"79.9 %", withTraffic(kLimitGib, 0.799), std::nullopt},
      {"80 %", withTraffic(kLimitGib, 0.8), TrafficStage::low},
      {"94.9 %", withTraffic(kLimitGib, 0.949), TrafficStage::low},
      {"95 %", withTraffic(kLimitGib, 0.95), TrafficStage::nearlyGone},
      {"99.9 %", withTraffic(kLimitGib, 0.999), TrafficStage::nearlyGone},
      {"all of it", withTraffic(kLimitGib, 1.0), TrafficStage::usedUp},
      {"beyond it", withTraffic(kLimitGib, 1.7), TrafficStage::usedUp},
      {"a 1 GiB limit used up", withTraffic(1, 1.0), TrafficStage::usedUp},
      {"limit 0 means no cap", withTraffic(0, 50.0), std::nullopt},
      {"used amount unknown", withTraffic(kLimitGib, std::nullopt), std::nullopt},
      {"not active", expired, std::nullopt},
      {"its date has passed", endedDate, std::nullopt},
      {"no date to end it", noDate, TrafficStage::usedUp},
  };
  for (const Case& c : cases) EXPECT_EQ(trafficStage(c.subscription, kNow), c.stage) << c.what;
}

TEST(BannerDismissals, HideTheirStageAndEarlierOnesInTheirPeriodOnly) {
  const api::OrvantisSubscription soon = subscription(4 * kDay);
  const api::OrvantisSubscription today = subscription(3600);
  const api::OrvantisSubscription ended = subscription(-kDay);
  // The period before a renewal: it ended 26 days ago.
  const QString previousPeriod = periodOf(subscription(-26 * kDay));
  const QString soonPeriod = periodOf(soon);
  const api::OrvantisSubscription low = withTraffic(kLimitGib, 0.85);
  const api::OrvantisSubscription usedUp = withTraffic(kLimitGib, 1.0);
  const QString trafficPeriod = periodOf(low);
  auto closed = [](const char* stage, std::optional<QString> period) {
    return std::optional(BannerDismissal{.stage = QString::fromLatin1(stage), .period = std::move(period)});
  };
  struct Case {
    const char* what;
    BannerKind kind;
    api::OrvantisSubscription subscription;
    std::optional<BannerDismissal> dismissal;
    std::optional<int> shown;
  };
  const Case cases[] = {
      {"never closed", BannerKind::expiry, soon, std::nullopt, 0},
      {"skoro closed hides skoro", BannerKind::expiry, soon, closed("skoro", soonPeriod), std::nullopt},
      {"skoro closed leaves segodnya on the last day", BannerKind::expiry, today, closed("skoro", periodOf(today)), 1},
      {"segodnya closed hides the earlier skoro", BannerKind::expiry, soon, closed("segodnya", soonPeriod),
       std::nullopt},
      {"isteklo closed hides isteklo", BannerKind::expiry, ended, closed("isteklo", periodOf(ended)), std::nullopt},
      {"a renewal brings skoro back", BannerKind::expiry, soon, closed("skoro", previousPeriod), 0},
      {"an old isteklo does not hide the renewed period", BannerKind::expiry, soon, closed("isteklo", periodOf(ended)),
       0},
      {"stored before periods were kept: counts for this one", BannerKind::expiry, soon, closed("skoro", std::nullopt),
       std::nullopt},
      {"an unknown name hides nothing", BannerKind::expiry, soon, closed("soon", soonPeriod), 0},
      {"a traffic name means nothing to the expiry banner", BannerKind::expiry, soon, closed("ischerpan", soonPeriod),
       0},
      {"pochti closed hides blizko", BannerKind::traffic, low, closed("pochti", trafficPeriod), std::nullopt},
      {"pochti closed leaves ischerpan", BannerKind::traffic, usedUp, closed("pochti", trafficPeriod), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(shownStage(c.kind, c.subscription, c.dismissal, kNow), c.shown) << c.what;
  EXPECT_EQ(shownStage(BannerKind::expiry, std::nullopt, std::nullopt, kNow), std::nullopt) << "no subscription";
}

TEST(BannerDismissals, AreKeptUnderTheirStageNamesBesideTheirPeriod) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("preferences.json"));
  const api::OrvantisSubscription ended = subscription(-kDay);
  {
    PreferencesStore preferences(file);
    EXPECT_FALSE(readDismissal(preferences, BannerKind::expiry));
    ASSERT_TRUE(
        storeDismissal(preferences, BannerKind::expiry, stageName(BannerKind::expiry, kFinalStage), periodOf(ended)));
    // As earlier versions stored it: the stage alone.
    ASSERT_TRUE(preferences.setString(QStringLiteral("orvantis.traffic.dismissed"), QStringLiteral("blizko")));
  }
  PreferencesStore again(file);
  EXPECT_EQ(again.getString(QStringLiteral("orvantis.expiry.dismissed")), QStringLiteral("isteklo"));
  EXPECT_EQ(again.getString(QStringLiteral("orvantis.expiry.dismissedFor")),
            QStringLiteral("2025-02-28T12:00:00.000Z"));
  const std::optional<BannerDismissal> expiry = readDismissal(again, BannerKind::expiry);
  ASSERT_TRUE(expiry);
  EXPECT_EQ(shownStage(BannerKind::expiry, ended, expiry, kNow), std::nullopt);
  const std::optional<BannerDismissal> traffic = readDismissal(again, BannerKind::traffic);
  ASSERT_TRUE(traffic);
  EXPECT_EQ(traffic->stage, QStringLiteral("blizko"));
  EXPECT_EQ(traffic->period, std::nullopt);
}

TEST(BannerPeriods, AreTheSameInstantWhateverItsOffset) {
  api::OrvantisSubscription utc = subscription(4 * kDay);
  api::OrvantisSubscription moscow = utc;
  moscow.expireAt = utc.expireAt->toTimeZone(QTimeZone(3 * 3600));
  EXPECT_EQ(periodOf(utc), periodOf(moscow));
  EXPECT_EQ(periodOf(subscription(std::nullopt)), QString());
}

}  // namespace
}  // namespace orvantis::account

/*
 * Turns a subscription and a point in time into the banner stage to show, and reads and stores the
 * stage a person has closed. bannerStage picks the expiry or the traffic rule and returns its enum
 * value as a number. shownStage then compares that number with the place of the stored name. The
 * enums and the name arrays must therefore keep the same order.
 */
#include "app/core/account/account_banners.h"

#include <array>

#include "app/core/foundation/preferences_store.h"
#include "app/core/l10n/byte_counts.h"

namespace orvantis::account {
namespace {

// The position of a name is its stage number, so reordering changes which stages a stored
// dismissal hides. A renamed entry no longer matches what was stored under the old name.
constexpr std::array<const char*, 3> kExpiryNames = {"skoro", "segodnya", "isteklo"};
constexpr std::array<const char*, 3> kTrafficNames = {"blizko", "pochti", "ischerpan"};

const std::array<const char*, 3>& namesOf(BannerKind kind) {
  return kind == BannerKind::expiry ? kExpiryNames : kTrafficNames;
}

QString stageKey(BannerKind kind) {
  return kind == BannerKind::expiry ? QStringLiteral("orvantis.expiry.dismissed")
                                    : QStringLiteral("orvantis.traffic.dismissed");
}

QString periodKey(BannerKind kind) { return stageKey(kind) + QStringLiteral("For"); }

// An unknown name hides nothing.
std::optional<int> placeOf(BannerKind kind, const QString& name) {
  const auto& names = namesOf(kind);
  for (std::size_t place = 0; place < names.size(); ++place) {
    if (name == QLatin1String(names[place])) return static_cast<int>(place);
  }
  return std::nullopt;
}

}  // namespace

// An inactive subscription has ended whatever its date says. With an active one, 0 days left gives
// ended, 1 gives today, 2 to 5 give soon, and 6 or an unknown number gives no stage.
std::optional<ExpiryStage> expiryStage(const api::OrvantisSubscription& subscription, const QDateTime& now) {
  if (!subscription.isActive()) return ExpiryStage::ended;
  const std::optional<std::int64_t> days = subscription.daysLeft(now);
  if (!days) return std::nullopt;
  if (*days <= 0) return ExpiryStage::ended;
  if (*days == 1) return ExpiryStage::today;
  if (*days <= 5) return ExpiryStage::soon;
  return std::nullopt;
}

std::optional<TrafficStage> trafficStage(const api::OrvantisSubscription& subscription, const QDateTime& now) {
  // A limit below 1 gives nothing to measure against, and leaving here also keeps zero out of the
  // division below.
  if (!subscription.isActive() || subscription.trafficLimit < 1 || !subscription.usedTrafficBytes) return std::nullopt;
  const std::optional<std::int64_t> days = subscription.daysLeft(now);
  // Once the time has run out the expiry banner speaks, so the traffic one stays silent.
  if (days && *days <= 0) return std::nullopt;
  // The limit is in GiB.
  const double ratio = static_cast<double>(*subscription.usedTrafficBytes) /
                       (static_cast<double>(subscription.trafficLimit) * static_cast<double>(l10n::kGibibyte));
  // The highest threshold is tested first. With a limit of 10 GiB, 9.6 GiB used gives 0.96 and so
  // nearlyGone.
  if (ratio >= 1.0) return TrafficStage::usedUp;
  if (ratio >= 0.95) return TrafficStage::nearlyGone;
  if (ratio >= 0.8) return TrafficStage::low;
  return std::nullopt;
}

std::optional<int> bannerStage(BannerKind kind, const api::OrvantisSubscription& subscription, const QDateTime& now) {
  if (kind == BannerKind::expiry) {
    const std::optional<ExpiryStage> stage = expiryStage(subscription, now);
    return stage ? std::optional(static_cast<int>(*stage)) : std::nullopt;
  }
  const std::optional<TrafficStage> stage = trafficStage(subscription, now);
  return stage ? std::optional(static_cast<int>(*stage)) : std::nullopt;
}

// The stage must be 0 to 2: at() throws std::out_of_range for others, and a negative number
// becomes a huge index.
QString stageName(BannerKind kind, int stage) {
  return QLatin1String(namesOf(kind).at(static_cast<std::size_t>(stage)));
}

QString periodOf(const api::OrvantisSubscription& subscription) {
  return subscription.expireAt ? subscription.expireAt->toUTC().toString(Qt::ISODateWithMs) : QString();
}

std::optional<int> shownStage(BannerKind kind, const std::optional<api::OrvantisSubscription>& subscription,
                              const std::optional<BannerDismissal>& dismissal, const QDateTime& now) {
  if (!subscription) return std::nullopt;
  const std::optional<int> stage = bannerStage(kind, *subscription, now);
  if (!stage || !dismissal) return stage;
  const bool thisPeriod = !dismissal->period || *dismissal->period == periodOf(*subscription);
  const std::optional<int> closed = placeOf(kind, dismissal->stage);
  // Closing "pochti" (1) hides stages 0 and 1, while stage 2 still shows.
  return thisPeriod && closed && *closed >= *stage ? std::nullopt : stage;
}

std::optional<BannerDismissal> readDismissal(const PreferencesStore& preferences, BannerKind kind) {
  std::optional<QString> stage = preferences.getString(stageKey(kind));
  if (!stage) return std::nullopt;
  return BannerDismissal{.stage = std::move(*stage), .period = preferences.getString(periodKey(kind))};
}

bool storeDismissal(PreferencesStore& preferences, BannerKind kind, const QString& stage, const QString& period) {
  // The period first: a stage stored alone would count for every period.
  const bool periodStored = preferences.setString(periodKey(kind), period);
  // The write stands left of && so that it is tried even when the period was not stored.
  return preferences.setString(stageKey(kind), stage) && periodStored;
}

}  // namespace orvantis::account

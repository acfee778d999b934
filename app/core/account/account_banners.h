#pragma once
// When the home screen's two account banners speak: the subscription's end
// drawing near, and its whitelist traffic running out. Each banner has three
// stages in order; closing one stores its stage, which then hides that stage
// and every earlier one, but only for the subscription period it was closed
// in: a renewal moves the period and the banners speak again.

#include <QDateTime>
#include <QString>
#include <optional>

#include "app/core/api/orvantis_subscription.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::account {

enum class BannerKind { expiry, traffic };

// In order; stored as "skoro", "segodnya", "isteklo".
enum class ExpiryStage { soon, today, ended };
// In order; stored as "blizko", "pochti", "ischerpan".
enum class TrafficStage { low, nearlyGone, usedUp };

std::optional<ExpiryStage> expiryStage(const api::OrvantisSubscription& subscription, const QDateTime& now);
std::optional<TrafficStage> trafficStage(const api::OrvantisSubscription& subscription, const QDateTime& now);

// Each banner's last stage (ended, used up), as a place in its order.
inline constexpr int kFinalStage = 2;

// The banner's stage as its place in the banner's order (0 first).
std::optional<int> bannerStage(BannerKind kind, const api::OrvantisSubscription& subscription, const QDateTime& now);
// The name a stage is stored by.
QString stageName(BannerKind kind, int stage);

// A closed banner as stored.
struct BannerDismissal {
  QString stage;
  // The period it was closed in; none for one stored before periods were
  // kept, which counts as closed in the current period.
  std::optional<QString> period{};
};

// The subscription's current period: its end (UTC, ISO 8601), empty when it
// has none.
QString periodOf(const api::OrvantisSubscription& subscription);

// The stage the banner shows; none when it has nothing to say or the person
// closed this stage or a later one in this period.
std::optional<int> shownStage(BannerKind kind, const std::optional<api::OrvantisSubscription>& subscription,
                              const std::optional<BannerDismissal>& dismissal, const QDateTime& now);

// Under "orvantis.expiry.dismissed" or "orvantis.traffic.dismissed", with
// the period beside it under the same key followed by "For".
std::optional<BannerDismissal> readDismissal(const PreferencesStore& preferences, BannerKind kind);
// False when the file could not be written (the value holds for the run).
bool storeDismissal(PreferencesStore& preferences, BannerKind kind, const QString& stage, const QString& period);

}  // namespace orvantis::account

/*
 * Turns an account view into a finished card, with every text already worded. accountCard()
 * settles the loading and error phases first, then takes the first state that applies: a user, a
 * subscription link, an unreadable session, an unreachable service, and otherwise the signed-out
 * card. For a user, signedIn() fills in the plan, notes and buttons and calls usageBars() and
 * deviceRows() for the figures. Nothing is kept between calls, so a caller has to build the card
 * again when the view, the server count or the language changes.
 */
#include "app/features/account/account_card.h"

#include <algorithm>

#include "app/core/l10n/byte_counts.h"
#include "app/core/l10n/plurals.h"
#include "app/core/l10n/texts.h"

namespace orvantis::account_screens {

using l10n::Counted;
using l10n::gigabytes;
using l10n::Text;
namespace {

// A limit of zero or less means no limit and gives no fraction, which also avoids dividing by
// zero. Use past the limit fills the bar and no more: 12 of 10 gives 1.0, not 1.2.
std::optional<double> share(double used, double limit) {
  if (limit <= 0) return std::nullopt;
  return std::clamp(used / limit, 0.0, 1.0);
}

QString noCap(const l10n::L& l) { return l.text(Text::noCap); }
QString gbUnit(const l10n::L& l) { return l.text(Text::gigabytesUnit); }

bool inActiveGroup(const account::AccountState& s) {
  return s.group && s.group->status() == groups::GroupReadStatus::active;
}

bool memberOfActiveGroup(const account::AccountState& s) {
  return inActiveGroup(s) && s.group->role() == groups::GroupRole::member;
}

// An active group's shared traffic and device count replace the personal figures altogether, even
// when the account has a subscription of its own. Without such a group and without a subscription
// there are no bars.
std::vector<UsageBar> usageBars(const account::AccountState& s, const l10n::L& l) {
  std::vector<UsageBar> bars;
  if (inActiveGroup(s)) {
    const std::int64_t used = s.group->trafficUsed().value_or(0);
    // A missing limit is read as 0 and so shown as having no cap, with no fraction.
    const std::int64_t limit = s.group->trafficLimit().value_or(0);
    bars.push_back({l.text(Text::sharedTraffic),
                    limit > 0 ? gigabytes(used) + QStringLiteral(" / ") + gigabytes(limit) + gbUnit(l)
                              : gigabytes(used) + gbUnit(l) + QStringLiteral(" · ") + noCap(l),
                    share(double(used), double(limit))});
    const std::int64_t count = s.group->deviceCount().value_or(0);
    const std::int64_t most = s.group->deviceLimit().value_or(0);
    bars.push_back({l.text(Text::devices),
                    most > 0 ? QStringLiteral("%1 / %2").arg(count).arg(most)
                             : QString::number(count) + QStringLiteral(" · ") + noCap(l),
                    share(double(count), double(most))});
    return bars;
  }
  if (!s.subscription) return bars;
  const api::OrvantisSubscription& plan = *s.subscription;
  // The use is in bytes and the limit in gigabytes, so the limit is multiplied by kGibibyte before
  // the two are compared: 25 gigabytes used of 50 gives a fraction of 0.5.
  const std::int64_t used = plan.usedTrafficBytes.value_or(0);
  // The personal limit is a number of gigabytes.
  bars.push_back({l.text(Text::traffic),
                  plan.trafficLimit > 0
                      ? gigabytes(used) + QStringLiteral(" / ") + QString::number(plan.trafficLimit) + gbUnit(l)
                      : gigabytes(used) + gbUnit(l) + QStringLiteral(" · ") + noCap(l),
                  share(double(used), double(plan.trafficLimit) * l10n::kGibibyte)});
  if (s.devices) {
    bars.push_back(
        {l.text(Text::devices), QStringLiteral("%1 / %2").arg(s.devices->currentCount).arg(s.devices->maxCount),
         s.devices->maxCount < 1 ? std::nullopt : share(double(s.devices->currentCount), double(s.devices->maxCount))});
  } else {
    // Without a device list the number in use is unknown, so the plan's limit is given in words
    // and no fraction is drawn.
    bars.push_back({l.text(Text::devices), l.counted(Counted::devicesUpTo, plan.deviceLimit), std::nullopt});
  }
  return bars;
}

std::vector<DeviceRow> deviceRows(const account::AccountState& s) {
  std::vector<DeviceRow> rows;
  // A group preview status of any value, the error included, leaves the rows empty, and with them
  // the device card.
  if (s.groupPreviewStatus || !s.devices) return rows;
  for (const api::OrvantisDevice& device : s.devices->devices) {
    QStringList parts;
    for (const auto& part : {device.platform, device.deviceModel}) {
      // Missing and empty parts are left out before joining, so that a device with a platform but
      // no model shows no stray separator.
      if (part && !part->isEmpty()) parts.append(*part);
    }
    rows.push_back({parts.join(QStringLiteral(" · ")), device.osVersion.value_or(QString())});
  }
  return rows;
}

// Needs s.user to be set, since it is dereferenced unchecked; accountCard() tests it before
// calling.
AccountCard signedIn(const account::AccountState& s, const l10n::L& l) {
  const api::OrvantisUser& user = *s.user;
  AccountCard card{.kind = CardKind::signedIn};
  card.title = user.name.isEmpty() ? l.text(Text::account) : user.name;
  if (user.email && !user.email->isEmpty()) {
    card.contact = *user.email;
  } else if (user.username && !user.username->isEmpty()) {
    card.contact = QLatin1Char('@') + *user.username;
  }
  card.subscriptionCaption = l.text(Text::subscription).toUpper();
  // A failed group check comes ahead of the plan name, so a subscription that is present does not
  // hide it.
  if (s.groupPreviewStatus == account::GroupPreviewStatus::error) {
    card.plan = l.text(Text::accessNotVerified);
  } else if (s.subscription) {
    card.plan = s.subscription->planName;
  } else {
    card.plan = memberOfActiveGroup(s) ? l.text(Text::groupAccess) : l.text(Text::noSubscriptionYet);
  }
  // The trial is offered to those with neither a subscription nor a member's place in an active
  // group.
  if (!s.subscription && !memberOfActiveGroup(s)) {
    card.trialNote = l.text(Text::trialTermsOnSite);
  }
  if (s.subscription) {
    // An active plan without a date has no end to show.
    const std::optional<QDateTime>& end = s.subscription->expireAt;
    card.validity = !s.subscription->isActive() ? l.text(Text::expired) + QStringLiteral(" · ")
                    : end ? l.text(Text::validUntil) + end->date().toString(QStringLiteral("dd.MM.yyyy"))
                          : QString();
  }
  card.usage = usageBars(s, l);
  if (s.subscriptionUnavailable) {
    card.unavailableNote = l.text(Text::subscriptionServersNotLoaded);
  }
  if (!user.isEmailVerified) {
    card.emailNote = l.text(Text::confirmEmailForPayment);
  }
  if (user.authType == QStringLiteral("TELEGRAM")) {
    card.telegramNote = l.text(Text::telegramAccountNote);
  }
  // Someone in a group without being its owner gets no button, whatever the group's status; a
  // person outside any group is treated like an owner.
  if (!s.group || s.group->role() == groups::GroupRole::owner) {
    card.webButton = s.subscription ? l.text(Text::renewOnSite) : l.text(Text::getASubscription);
  }
  card.devices = deviceRows(s);
  return card;
}

AccountCard signedOut(const l10n::L& l) {
  return {.kind = CardKind::signedOut, .title = l.text(Text::notSignedIn), .body = l.text(Text::signInLoadsServers)};
}

QString signOutStepText(account::SignOutStep step, const l10n::L& l) {
  switch (step) {
    case account::SignOutStep::disconnect:
      return l.text(Text::cleanupVpnNotStopped);
    case account::SignOutStep::servers:
      return l.text(Text::cleanupServersKept);
    case account::SignOutStep::link:
      return l.text(Text::cleanupLinkKept);
    case account::SignOutStep::session:
      return l.text(Text::cleanupSessionKept);
  }
  // Reached by a value outside the enumerators. With no default branch, a compiler that checks
  // enum switches can point out a step added later.
  return {};
}

// Two failed steps read as the opening words, "first; second", then the advice, in the order the
// steps were given.
QString signOutFailureText(const std::vector<account::SignOutStep>& steps, const l10n::L& l) {
  QStringList parts;
  for (const account::SignOutStep step : steps) parts.append(signOutStepText(step, l));
  return l.text(Text::signedOutIncompletely) + parts.join(QStringLiteral("; ")) +
         l.text(Text::signedOutIncompletelyAdvice);
}

}  // namespace

QString notRememberedNote(const l10n::L& l) { return l.text(Text::noSecureStorage); }

AccountCard accountCard(const account::AccountView& view, std::size_t servers, const QString& siteDomain,
                        bool remembersSignIn, const l10n::L& l) {
  using Phase = account::AccountView::Phase;
  // A default card has the kind loading and empty texts.
  if (view.phase == Phase::loading) return {};
  AccountCard out = signedOut(l);
  if (!remembersSignIn) out.status = notRememberedNote(l);
  if (view.phase == Phase::error) return out;
  // Replaces the storage note when both apply, as what a sign-out left behind matters more at that
  // moment. An error view has returned already, so its failures are not read.
  if (!view.data.signOutFailures.empty()) out.status = signOutFailureText(view.data.signOutFailures, l);
  const account::AccountState& s = view.data;
  if (s.user) return signedIn(s, l);
  // This card and the two below are built afresh, so the status gathered in the signed-out card
  // does not carry over to them.
  if (s.subscriptionLink) {
    return {.kind = CardKind::byLink,
            .title = l.text(Text::subscriptionConnected),
            .body = l.text(Text::subscriptionServersLoaded),
            .status = s.subscriptionUnavailable ? l.text(Text::serverListNotLoaded)
                                                : l.text(Text::serversCountPrefix) + QString::number(servers)};
  }
  if (s.sessionUnreadable) {
    return {.kind = CardKind::sessionUnreadable,
            .title = l.text(Text::savedSignInUnreadable),
            .body = l.text(Text::secureStorageLocked)};
  }
  if (s.unreachable) {
    return {.kind = CardKind::unreachable,
            .title = l.text(Text::couldNotReachPrefix) + siteDomain,
            .body = l.text(Text::accountStatusUnknown)};
  }
  return out;
}

}  // namespace orvantis::account_screens

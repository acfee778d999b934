// The subscription text of the account: downloading it, handing it to the
// VPN controller, and the sign-in by subscription link that keeps the link.

#include "app/core/account/account_controller.h"
#include "app/core/account/group_profile_marker.h"
#include "app/core/api/api_error.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/text_digest.h"
#include "app/core/secrets/secrets.h"
#include "app/core/secrets/state_error.h"
#include "app/core/share_links/subscription_format_error.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::account {
namespace {

// The URL is copied into a QString, so a value taken before setSubscription can still be compared
// with one taken after it. No selected entry gives none, which differs from every link.
std::optional<QString> selectedLink(const vpn::VpnController& vpn) {
  const links::ShareLinkEntry* selected = vpn.selected();
  if (selected == nullptr) return std::nullopt;
  return QString::fromStdString(selected->url);
}

}  // namespace

// The token is checked on both sides of the wait: before, so that a stale operation starts no
// download, and after, because it may have gone stale while the task was suspended. None means
// that no candidate gave a usable text.
QCoro::Task<std::optional<QString>> AccountController::downloadSubscription(QString url, Token token) {
  checkToken(token);
  auto fetching = services_.downloads.fetch(std::move(url), token.get());
  std::optional<QString> text = co_await std::move(fetching);
  checkToken(token);
  co_return text;
}

// Puts a downloaded text into use: old marker dropped, text handed over and stored, digest kept,
// new marker written, connection renewed if asked. `verifiedGroup` and `verifiedUser` are read
// after a suspension, so the caller must keep both alive until the task ends. With either one null
// no marker is written.
QCoro::Task<> AccountController::commitSubscription(QString text, Token token, bool reconnectChangedRoute,
                                                     const groups::GroupSubscriptionRead* verifiedGroup,
                                                     const api::OrvantisUser* verifiedUser) {
  // Dropped before the text changes, so a failure at any later step leaves no marker and
  // hasTrustedGroupCache answers false.
  services_.preferences.remove(QString::fromLatin1(kGroupProfileMarkerPreference));
  // Must be read before setSubscription, which may change the selection compared further down.
  const std::optional<QString> previous = selectedLink(services_.vpn);
  // The last moment the operation can still be abandoned without effect.
  checkToken(token);
  services_.vpn.setSubscription(text);
  // Committed means kept: a restart right after still finds these servers.
  co_await services_.vpn.subscriptionStored();
  // Set only once the store has finished: if the wait above throws, the digest still names the
  // text committed before.
  committedDigest_ = textDigest(text);
  if (verifiedGroup != nullptr && verifiedUser != nullptr) {
    if (const std::optional<QString> marker = groupProfileMarker(*verifiedUser, *verifiedGroup, text)) {
      // The text is already set and stored here; the throw reports the missing marker and does not
      // take the text back.
      if (!services_.preferences.setString(QString::fromLatin1(kGroupProfileMarkerPreference), *marker)) {
        throw secrets::StateError("Group profile provenance was not saved");
      }
    }
  }
  // Reconnects only when the selected link really changed and the tunnel is on. No selection
  // before and none after compare equal, so that case is left alone.
  if (reconnectChangedRoute && selectedLink(services_.vpn) != previous &&
      services_.vpn.snapshot().state == vpn::VpnState::on) {
    co_await services_.vpn.reconnectForRoutingPolicyChange();
  }
}

// Rebuilds the marker from the stored text and compares it with the saved one, so another user,
// group, role or text gives false. Both references are used after a suspension and must outlive
// the task.
QCoro::Task<bool> AccountController::hasTrustedGroupCache(const api::OrvantisUser& user,
                                                           const groups::GroupSubscriptionRead& group) {
  const std::optional<QString> marker =
      services_.preferences.getString(QString::fromLatin1(kGroupProfileMarkerPreference));
  // Without a marker nothing can match, so the protected store is not read at all.
  if (!marker) co_return false;
  auto reading = secrets::readSecret(services_.secrets, secrets::kSubscriptionKey, services_.preferences,
                                          secrets::kSubscriptionLegacy);
  const std::optional<QString> stored = co_await std::move(reading);
  if (!stored || !services_.downloads.importable(*stored)) {
    co_return false;
  }
  // `marker` holds a value here, so a none from groupProfileMarker compares unequal and gives
  // false.
  co_return groupProfileMarker(user, group, *stored) == marker;
}

QCoro::Task<std::optional<QString>> AccountController::savedSubscriptionLink() {
  auto reading = secrets::readSecret(services_.secrets, secrets::kSubscriptionLinkKey, services_.preferences,
                                          secrets::kSubscriptionLinkLegacy);
  std::optional<QString> link = co_await std::move(reading);
  // An empty saved link counts as none, so restoreSubscriptionSession ends signed out instead of
  // trying to download it.
  if (link && link->isEmpty()) link.reset();
  co_return link;
}

// Downloads first, then saves the link, then commits the text. A failed download therefore leaves
// the saved link and the servers untouched; a failure after that puts the old link back and is
// thrown on.
QCoro::Task<AccountState> AccountController::installSubscriptionLink(QString link, Token token) {
  const std::optional<QString> text = co_await downloadSubscription(link, token);
  if (!text) throw links::SubscriptionFormatError(links::SubscriptionFormatError::Reason::kEmpty);
  // Read before the new link overwrites it: this is the value the rollback writes back.
  const std::optional<QString> previous = co_await savedSubscriptionLink();
  // C++ allows no co_await inside a catch handler, so the failure is carried out of it and the
  // rollback runs afterwards.
  std::exception_ptr failure;
  try {
    auto saving = secrets::storeSecret(services_.secrets, secrets::kSubscriptionLinkKey, services_.preferences,
                                          secrets::kSubscriptionLinkLegacy, link);
    co_await std::move(saving);
    co_await commitSubscription(*text, token, false);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return AccountState{.subscriptionLink = link};
  // A failed sign-in leaves the link that was there before.
  try {
    // With no earlier link the new one is forgotten, so the next start does not take it for a
    // saved sign-in.
    if (previous) {
      auto restoring = secrets::storeSecret(services_.secrets, secrets::kSubscriptionLinkKey,
                                               services_.preferences, secrets::kSubscriptionLinkLegacy, *previous);
      co_await std::move(restoring);
    } else {
      auto forgetting = secrets::forgetSecret(services_.secrets, secrets::kSubscriptionLinkKey, services_.preferences,
                                             secrets::kSubscriptionLinkLegacy);
      co_await std::move(forgetting);
    }
  } catch (...) {
    // A failed rollback is only recorded, so that the caller still gets the error that stopped the
    // sign-in.
    Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::write, .error = std::current_exception()});
  }
  std::rethrow_exception(failure);
}

// A link whose download gives nothing keeps the session, marked `subscriptionUnavailable`; only a
// missing link means signed out. Errors from the commit are not turned into that mark but passed
// on.
QCoro::Task<AccountState> AccountController::restoreSubscriptionSession(Token token) {
  const std::optional<QString> link = co_await savedSubscriptionLink();
  if (!link) co_return AccountState::signedOut();
  const bool imported = co_await importSubscription(*link, token);
  co_return AccountState{.subscriptionLink = link, .subscriptionUnavailable = !imported};
}

// Unlike installSubscriptionLink, this reports a missing text as false instead of throwing, and it
// leaves the saved link alone.
QCoro::Task<bool> AccountController::importSubscription(QString link, Token token) {
  const std::optional<QString> text = co_await downloadSubscription(std::move(link), token);
  if (!text) co_return false;
  co_await commitSubscription(*text, token, false);
  co_return true;
}

}  // namespace orvantis::account

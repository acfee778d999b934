// Loading the signed-in account: the user, the personal subscription, the
// group, and the subscription text the account entitles to (personal or the
// group's profile), committed to the VPN controller.

#include "app/core/account/account_controller.h"
#include "app/core/account/failure_kinds.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::account {
namespace {

// Cancellation and a gone session end the load; other failures of the
// optional reads only degrade it.
bool endsLoad(const std::exception_ptr& failure) { return isCancellation(failure) || isUnauthorized(failure); }

// Records a failure that the load carries on without. Callers test endsLoad first, so cancellation
// and a gone session do not end up here.
void degraded(const std::exception_ptr& failure) {
  Diagnostics::current().record(DiagnosticSource::forms, DiagnosticCode::degraded,
                                {.stage = DiagnosticStage::read, .error = failure});
}

// The owner of a group that is still being set up keeps using the personal subscription in the
// meantime; other members do not.
bool isOwnerOfPending(const groups::GroupSubscriptionRead& group) {
  return group.status() == groups::GroupReadStatus::pendingProvisioning && group.role() == groups::GroupRole::owner;
}

}  // namespace

// Failures of these two reads are not caught, so they end the load and the caller sorts them. The
// optional reads in loadGroupsAndSubscription only degrade it.
QCoro::Task<AccountState> AccountController::loadAndImport(Token token) {
  auto asking = services_.api.me(token.get());
  api::OrvantisUser user = co_await std::move(asking);
  checkToken(token);
  auto reading = services_.api.subscription(token.get());
  std::optional<api::OrvantisSubscription> subscription = co_await std::move(reading);
  checkToken(token);
  AccountState state = co_await loadGroupsAndSubscription(token, std::move(user), std::move(subscription));
  co_return state;
}

// Reads the group first, because its status decides which subscription text is downloaded: the
// personal one or the group's profile. The text is committed only after its download, and a
// cancellation found by a check before that point leaves the stored servers as they were.
QCoro::Task<AccountState> AccountController::loadGroupsAndSubscription(
    Token token, api::OrvantisUser user, std::optional<api::OrvantisSubscription> subscription) {
  AccountState state{.user = user};
  groups::GroupCapabilities capabilities;
  try {
    auto asking = services_.api.groupSubscriptionsCapabilities(token.get());
    capabilities = co_await std::move(asking);
    checkToken(token);
    if (capabilities.groupSubscriptionsReadEnabled) {
      auto reading = services_.api.groupSubscription(token.get());
      const auto answers = co_await std::move(reading);
      checkToken(token);
      if (answers) state.group = groups::GroupSubscriptionRead::fromResponses(answers->group, answers->devices);
      // An empty answer counts as an error and not as having no group. The status stays unset when
      // group reading is off, and the choice below depends on that difference.
      state.groupPreviewStatus = state.group ? GroupPreviewStatus::loaded : GroupPreviewStatus::error;
    }
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (endsLoad(failure)) throw;
    degraded(failure);
    state.group.reset();
    state.groupPreviewStatus = GroupPreviewStatus::error;
  }
  // Taken outside the try block because the capabilities may have arrived before the group read
  // failed. If they did not arrive, the default values are used.
  state.groupSubscriptionsEnabled = capabilities.groupSubscriptionsEnabled;

  const bool verifiedEmail = user.isEmailVerified && user.email && !user.email->trimmed().isEmpty();
  const bool solo = state.group && state.group->status() == groups::GroupReadStatus::solo;
  // Invitations are asked for only when the person is in no group, has a verified address and has
  // no active subscription of their own.
  if (state.groupSubscriptionsEnabled && solo && verifiedEmail && (!subscription || !subscription->isActive())) {
    try {
      auto asking = services_.api.ownGroupInvitations(token.get());
      state.invitations = co_await std::move(asking);
      checkToken(token);
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      if (endsLoad(failure)) throw;
      degraded(failure);
    }
  }

  // The personal text may be used when group reading is off, when the person is solo, or when they
  // own a pending group. A member of a pending group matches none of these and leaves below with
  // the group alone, without a download.
  const bool personalAllowed = (!state.groupPreviewStatus && !capabilities.groupSubscriptionsReadEnabled) || solo ||
                               (state.group && isOwnerOfPending(*state.group));
  const bool active = state.group && state.group->status() == groups::GroupReadStatus::active;
  // With the group unknown there is no telling which text applies, so nothing is downloaded and
  // the stored servers are not touched.
  if (state.groupPreviewStatus == GroupPreviewStatus::error) {
    state.subscriptionUnavailable = true;
    co_return state;
  }
  if (!personalAllowed && !active) co_return state;

  if (!active) {
    if (!subscription || subscription->url.isEmpty()) co_return state;
    std::optional<QString> text = co_await downloadSubscription(subscription->url, token);
    checkToken(token);
    try {
      auto listing = services_.api.devices(token.get());
      state.devices = co_await std::move(listing);
      checkToken(token);
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      if (endsLoad(failure)) throw;
      degraded(failure);
    }
    // A failed download skips the commit and leaves the stored servers in place; the state is only
    // marked unavailable.
    if (text) co_await commitSubscription(*text, token, true);
    state.subscription = subscription;
    state.subscriptionUnavailable = !text;
    co_return state;
  }

  std::optional<QString> profileUrl;
  try {
    auto asking = services_.api.ownGroupProfileUrl(token.get());
    profileUrl = co_await std::move(asking);
    checkToken(token);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (endsLoad(failure)) throw;
    // The load goes on without an address, which then counts the same as a failed download.
    degraded(failure);
  }
  std::optional<QString> text;
  if (profileUrl) text = co_await downloadSubscription(*profileUrl, token);
  checkToken(token);
  if (text) {
    // The pointers lead to locals of this coroutine, which stay alive while the commit is awaited.
    co_await commitSubscription(*text, token, true, &*state.group, &user);
  } else {
    // Unlike the personal path, a missing group text does not simply keep the old servers. They
    // stay only if hasTrustedGroupCache accepts them for this user and group.
    const bool trusted = co_await hasTrustedGroupCache(user, *state.group);
    if (!trusted) co_await forgetServers();
  }
  state.subscription = subscription;
  // Set even when the cached servers were kept, because the flag tells of this download.
  state.subscriptionUnavailable = !text;
  co_return state;
}

QCoro::Task<> AccountController::forgetServers() {
  // The servers go even when the disconnect fails; that failure is still reported.
  std::exception_ptr failure;
  try {
    co_await services_.vpn.disconnect();
  } catch (...) {
    failure = std::current_exception();
  }
  services_.vpn.clearSubscription();
  co_await services_.vpn.subscriptionStored();
  // Thrown only after the removal, and it then ends the load that asked for it.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvantis::account

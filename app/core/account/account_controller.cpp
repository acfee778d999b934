/*
 * Runs the account's operations and turns their outcomes into the view that screens watch.
 * Sign-in, sign-up, refresh and link sign-in go through perform, which claims activeToken_,
 * publishes loading, runs the action on the serial chain and publishes the result. The start-up
 * load uses the same chain but sorts its own failures and settles the start-up gate. Sign-out
 * cancels the holder of activeToken_, waits for the chain to drain and then cleans up. lastState_
 * is the state shown again after a cancellation.
 */
#include "app/core/account/account_controller.h"

#include <QTimer>

#include "app/core/account/failure_kinds.h"
#include "app/core/account/group_profile_marker.h"
#include "app/core/account/subscription_links.h"
#include "app/core/api/api_error.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/redaction.h"
#include "app/core/secrets/secrets.h"
#include "app/core/share_links/subscription_format_error.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::account {
namespace {

// Rethrows the stored exception to reach its text, which goes through redactSensitive before it
// may reach the screen. A thrown object outside std::exception has no text to offer and gets a
// fixed wording.
QString screenMessage(const std::exception_ptr& failure, const ServiceHosts& hosts) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return redactSensitive(QString::fromUtf8(error.what()), hosts);
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

AccountController::AccountController(AccountServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Taken before the connection is made, so a tunnel that is already on does not look newly turned
  // on at the first change signal.
  vpnWasOn_ = services_.vpn.snapshot().state == vpn::VpnState::on;
  QObject::connect(&services_.vpn, &vpn::VpnController::changed, this, [this] {
    const bool on = services_.vpn.snapshot().state == vpn::VpnState::on;
    // Recovery starts on the step into the on state; further signals while it stays on do nothing.
    const bool turnedOn = on && !vpnWasOn_;
    vpnWasOn_ = on;
    if (turnedOn) recoverAfterVpnConnect();
  });
}

AccountController::~AccountController() {
  disposed_ = true;
  if (activeToken_) activeToken_->cancel();
}

// The view is replaced before the signal goes out, so a slot that calls view() reads the new
// value.
void AccountController::publish(AccountView view) {
  view_ = std::move(view);
  emit changed();
}

// Disposal is turned into a cancellation here, so work that resumes after a wait unwinds in the
// same way for both.
void AccountController::checkToken(const Token& token) {
  if (disposed_ && !token->isCancelled()) token->cancel();
  api::throwIfCancelled(token.get());
}

// Returns false and leaves the view alone when it refuses to start. A cancelled holder of
// activeToken_ does not block a new operation: the new token takes the slot, and the comparisons
// with activeToken_ below keep the old operation from publishing a failure or clearing the slot.
QCoro::Task<bool> AccountController::perform(Action action, Token token, Options options) {
  if (disposed_ || signingOut_ || (activeToken_ && !activeToken_->isCancelled())) co_return false;
  if (!token) token = newToken();
  activeToken_ = token;
  if (view_.phase == AccountView::Phase::data) lastState_ = view_.data;
  // A loading view can still be here when a cancelled operation is replaced. Restoring it would
  // leave the screen loading with nothing running, so the last known state is used in its place.
  const AccountView fallback = view_.phase == AccountView::Phase::loading ? AccountView::of(lastState_) : view_;
  publish(AccountView::loading());
  const DiagnosticOperation operation = Diagnostics::current().operation();
  Diagnostics::current().record(DiagnosticSource::forms, DiagnosticCode::started, {.operation = operation});

  std::function<QCoro::Task<AccountState>()> inSession = [this, action, token]() { return action(token); };
  std::function<QCoro::Task<AccountState>()> step = [this, token, inSession,
                                                     options]() -> QCoro::Task<AccountState> {
    // The operation may have waited in the chain behind one that was still unwinding, so a
    // cancellation made in that time stops it before the session call.
    checkToken(token);
    // One named task, never a co_await inside a conditional: gcc 12 destroys
    // such temporaries twice.
    auto running = options.readOnlySession
                       ? services_.api.existingSessionOperation<AccountState>(token.get(), inSession)
                       : services_.api.sessionOperation<AccountState>(token.get(), inSession);
    AccountState state = co_await std::move(running);
    // A result that arrives after the cancellation is dropped here and not published.
    checkToken(token);
    co_return state;
  };
  std::optional<AccountState> result;
  std::exception_ptr failure;
  try {
    auto running = operations_.run<AccountState>(step);
    result = co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }

  if (!failure) {
    lastState_ = *result;
    publish(AccountView::of(*result));
    Diagnostics::current().record(DiagnosticSource::forms, DiagnosticCode::succeeded, {.operation = operation});
    if (activeToken_ == token) activeToken_.reset();
    co_return true;
  }
  // The token is asked as well as the failure, so an error of another type that comes out of a
  // cancelled operation still counts as stopped.
  const bool cancelled = token->isCancelled() || disposed_ || isCancellation(failure);
  if (cancelled) {
    Diagnostics::current().record(DiagnosticSource::forms, DiagnosticCode::stopped, {.operation = operation});
  } else {
    Diagnostics::current().record(DiagnosticSource::forms, DiagnosticCode::failed,
                                  {.error = failure, .operation = operation});
  }
  // After sign-out has begun, or once another operation holds the slot, the view belongs to them
  // and must not be overwritten.
  if (!disposed_ && !signingOut_ && activeToken_ == token) {
    if (cancelled) {
      publish(AccountView::of(lastState_));
    } else if (options.restoreOnFailure) {
      // The fallback is the whole earlier view, which may itself be an error, whereas a
      // cancellation goes back to the last state.
      publish(fallback);
    } else {
      publish(AccountView::failed(screenMessage(failure, services_.hosts), failure));
    }
  }
  if (activeToken_ == token) activeToken_.reset();
  co_return false;
}

// Loads the account once at start. No loading view is published, since view_ begins in that phase.
// A gone session falls back to the saved link, an unreachable service keeps the stored servers, an
// unreadable store gets its own state, and a cancellation returns to lastState_. Other failures
// are shown as errors.
QCoro::Task<> AccountController::build() {
  disposed_ = false;
  const Token token = newToken();
  activeToken_ = token;
  buildToken_ = token;
  // Cleared so that the gate cannot be handed a digest left from an earlier run.
  committedDigest_.reset();

  std::function<QCoro::Task<>()> load = [this, token]() -> QCoro::Task<> {
    std::optional<AccountState> result;
    std::exception_ptr failure;
    try {
      std::function<QCoro::Task<AccountState>()> action = [this, token] { return loadAndImport(token); };
      auto loading = services_.api.existingSessionOperation<AccountState>(token.get(), action);
      result = co_await std::move(loading);
    } catch (...) {
      // The failure is kept and sorted after the handler because C++ does not allow co_await
      // inside a catch block, and two of the branches below wait.
      failure = std::current_exception();
    }
    // Stays true only for a finished load or link restore. The states put together from a failure
    // below leave it false, so the gate then gets no digest.
    bool approve = result.has_value();
    if (failure && isUnauthorized(failure)) {
      // The session is gone: a saved link still gives servers.
      try {
        auto restoring = restoreSubscriptionSession(token);
        result = co_await std::move(restoring);
        failure = nullptr;
        approve = true;
      } catch (...) {
        failure = std::current_exception();
      }
    } else if (failure && isApiFailure(failure)) {
      // Unreachable: keep the stored servers, download nothing.
      std::optional<QString> link;
      try {
        link = co_await savedSubscriptionLink();
      } catch (...) {
      }
      result = link ? AccountState{.subscriptionLink = link} : AccountState::unreachableState();
      failure = nullptr;
    } else if (failure && isStorageFailure(failure)) {
      result = AccountState::sessionUnreadableState();
      failure = nullptr;
    } else if (failure && isCancellation(failure)) {
      result = lastState_;
      failure = nullptr;
    }
    if (result) {
      lastState_ = *result;
      if (!disposed_ && !signingOut_) publish(AccountView::of(*result));
    } else if (!disposed_ && !signingOut_) {
      publish(AccountView::failed(screenMessage(failure, services_.hosts), failure));
    }
    if (!disposed_) {
      // The gate is settled after a failed load too, with no digest, so that the outcome is
      // reported either way.
      services_.startupGate.settle(approve && result && startupProfileApproved(*result) ? committedDigest_
                                                                                        : std::nullopt);
    }
  };
  auto running = operations_.run<void>(load);
  co_await std::move(running);
  if (activeToken_ == token) activeToken_.reset();
  if (buildToken_ == token) buildToken_.reset();
}

// Decides whether the loaded state may release its profile at start. An active group is enough,
// whatever the personal subscription says, and so is a sign-in by link without a user. Otherwise
// the personal subscription must be active and a known group must be solo or awaiting set-up by
// its owner. A plain member of a pending group is refused even with an active personal
// subscription.
bool AccountController::startupProfileApproved(const AccountState& state) const {
  if (state.subscriptionUnavailable || state.unreachable || state.sessionUnreadable) return false;
  if (state.group && state.group->status() == groups::GroupReadStatus::active) return true;
  if (!state.user && state.subscriptionLink) return true;
  if (!state.subscription || !state.subscription->isActive()) return false;
  if (state.group) {
    const auto status = state.group->status();
    const bool pendingOwner =
        status == groups::GroupReadStatus::pendingProvisioning && state.group->role() == groups::GroupRole::owner;
    if (status != groups::GroupReadStatus::solo && !pendingOwner) return false;
  }
  return true;
}

QCoro::Task<> AccountController::refresh() {
  if (view_.phase != AccountView::Phase::data || view_.data.isSignedOut()) co_return;
  const AccountState current = view_.data;
  // A state without a link takes the session path too, so an unreachable or unreadable account can
  // recover. A link without a user has no account to load, and its text is downloaded again.
  if (current.user || !current.subscriptionLink) {
    Action action = [this](const Token& token) -> QCoro::Task<AccountState> {
      std::exception_ptr failure;
      try {
        AccountState loaded = co_await loadAndImport(token);
        co_return loaded;
      } catch (...) {
        failure = std::current_exception();
      }
      // Returning a state makes perform count the refresh as done, so the state is stored in
      // lastState_ and shown as data. A cancellation or another failure is rethrown below and
      // handled by perform.
      if (isUnauthorized(failure)) co_return AccountState::signedOut();
      if (isApiFailure(failure)) co_return AccountState::unreachableState();
      if (isStorageFailure(failure)) co_return AccountState::sessionUnreadableState();
      std::rethrow_exception(failure);
    };
    co_await perform(action, {}, {.readOnlySession = true});
    co_return;
  }
  const QString link = *current.subscriptionLink;
  Action action = [this, link](const Token& token) -> QCoro::Task<AccountState> {
    const bool imported = co_await importSubscription(link, token);
    // A failed import keeps the link in the state, so the next refresh tries it again.
    co_return AccountState{.subscriptionLink = link, .subscriptionUnavailable = !imported};
  };
  co_await perform(action, {}, {});
}

QCoro::Task<bool> AccountController::signIn(QString email, QString password, Token token) {
  // The action uses the token perform hands it, because the caller's may be empty and is then
  // replaced by a new one.
  Action action = [this, email = email.trimmed(), password](const Token& own) -> QCoro::Task<AccountState> {
    auto login = services_.api.login(email, password, own.get());
    co_await std::move(login);
    checkToken(own);
    AccountState loaded = co_await loadAndImport(own);
    co_return loaded;
  };
  const bool done = co_await perform(action, std::move(token), {});
  co_return done;
}

QCoro::Task<std::optional<bool>> AccountController::signUp(api::RegistrationForm form, Token token) {
  form.email = form.email.trimmed();
  // An action can return only an AccountState, so the referral flag travels in a shared box.
  // Copies of the std::function then write to the same place that is read after perform.
  auto referral = std::make_shared<std::optional<bool>>();
  Action action = [this, form, referral](const Token& own) -> QCoro::Task<AccountState> {
    auto registering = services_.api.register_(form, own.get());
    *referral = co_await std::move(registering);
    checkToken(own);
    AccountState loaded = co_await loadAndImport(own);
    co_return loaded;
  };
  const bool done = co_await perform(action, std::move(token), {});
  if (!done) co_return std::nullopt;
  co_return *referral;
}

QCoro::Task<bool> AccountController::signInWithSubscription(QString text, Token token) {
  const std::optional<QString> link = normalizeSubscriptionInput(text, services_.hosts);
  // Thrown before perform is called, so the view does not change. The caller meets it when
  // awaiting the task.
  if (!link) throw links::SubscriptionFormatError(links::SubscriptionFormatError::Reason::kNoLink);
  Action action = [this, link = *link](const Token& own) { return installSubscriptionLink(link, own); };
  const bool done = co_await perform(action, std::move(token), {});
  co_return done;
}

QCoro::Task<bool> AccountController::trySignInWithSubscription(QString text) {
  const std::optional<QString> link = normalizeSubscriptionInput(text, services_.hosts);
  if (!link) co_return false;
  // A link that arrives during the start-up load is installed after it.
  if (buildToken_) co_await operations_.drained();
  Action action = [this, link = *link](const Token& own) { return installSubscriptionLink(link, own); };
  const bool done = co_await perform(action, {}, {.restoreOnFailure = true});
  co_return done;
}

QCoro::Task<> AccountController::signOut() {
  if (signingOut_ || disposed_) co_return;
  // From here until the clean-up ends, perform refuses new operations and a running one no longer
  // publishes its failure.
  signingOut_ = true;
  if (activeToken_) activeToken_->cancel();
  lastState_ = AccountState::signedOut();
  publish(AccountView::of(lastState_));
  // The cancelled operation must finish unwinding first, or it could still commit servers after
  // they are cleared below.
  co_await operations_.drained();

  // Each clean-up step runs whatever the others did: a failed disconnect
  // must not leave the servers or the link behind. What failed is recorded
  // and shown.
  std::vector<SignOutStep> failures;
  // Must be called from inside a catch block, since it records std::current_exception().
  const auto failed = [&failures](SignOutStep step, DiagnosticStage stage) {
    failures.push_back(step);
    Diagnostics::current().record(DiagnosticSource::forms, DiagnosticCode::failed,
                                  {.stage = stage, .error = std::current_exception()});
  };
  if (!disposed_) {
    services_.preferences.remove(QString::fromLatin1(kGroupProfileMarkerPreference));
    try {
      co_await services_.vpn.disconnect();
      // A disconnect that returns without an error is not proof enough. A tunnel in another state
      // than off is made a failure, so the handler below records it.
      if (services_.vpn.snapshot().state != vpn::VpnState::off) throw std::runtime_error("still connected");
    } catch (...) {
      failed(SignOutStep::disconnect, DiagnosticStage::disconnect);
    }
    try {
      services_.vpn.clearSubscription();
      co_await services_.vpn.subscriptionStored();
    } catch (...) {
      failed(SignOutStep::servers, DiagnosticStage::delete_);
    }
    try {
      auto forgetting = secrets::forgetSecret(services_.secrets, secrets::kSubscriptionLinkKey,
                                             services_.preferences, secrets::kSubscriptionLinkLegacy);
      if (!co_await std::move(forgetting)) throw std::runtime_error("saved link not removed");
    } catch (...) {
      failed(SignOutStep::link, DiagnosticStage::delete_);
    }
  }
  try {
    co_await services_.api.logout();
  } catch (...) {
    failed(SignOutStep::session, DiagnosticStage::delete_);
  }
  signingOut_ = false;
  // The signed-out view is already on screen, so a second one is published only when there are
  // failures to add.
  if (!failures.empty() && !disposed_) {
    lastState_.signOutFailures = std::move(failures);
    publish(AccountView::of(lastState_));
  }
}

void AccountController::cancelOperation(const Token& token) {
  if (!token) return;
  token->cancel();
  // The screen leaves its loading look at once, not when the request unwinds.
  QTimer::singleShot(0, this, [this, token] {
    // By the time this runs the operation may have ended or given way to another. The token
    // comparison then fails and the newer view stays.
    if (!disposed_ && !signingOut_ && token == activeToken_) publish(AccountView::of(lastState_));
  });
}

QCoro::Task<> AccountController::recoverAfterVpnConnect() {
  // A refresh would be refused while an operation runs, and the view is only worth judging once
  // that one has published its result.
  co_await operations_.drained();
  // The service may be reachable through the tunnel when it was not without.
  if (disposed_ || signingOut_ || view_.phase != AccountView::Phase::data) co_return;
  if (view_.data.isUnreachableState()) co_await refresh();
}

}  // namespace orvantis::account

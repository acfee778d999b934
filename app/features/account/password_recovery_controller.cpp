/*
 * Drives password recovery through two requests: send() asks for a code and confirm() trades it
 * for a new password. Both check their input first, then hand run() a request and a step to apply
 * on success. run() sets token_, which makes busy() true, waits for the answer and clears it
 * again. confirm() does nothing until a send() has succeeded, because that sets sentTo_ and the
 * confirm stage. leave() and the destructor empty token_, which is how run() knows a late result
 * is to be dropped.
 */
#include "app/features/account/password_recovery_controller.h"

#include "app/core/api/orvantis_api.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/cancel_token.h"
#include "app/features/account/account_flow_texts.h"
#include "app/features/account/form_checks.h"
#include "app/features/account/form_failure.h"

namespace orvantis::account_screens {
namespace {

using Error = PasswordRecoveryController::Error;

// The order decides: storage first, then the HTTP status, then the kind. A failure with status 503
// is MailUnavailable whatever its other kind, and one without a status matches none of the numbers
// and falls through to the switch.
Error errorOf(const FormFailure& failure) {
  if (!failure.apiKind) return Error::Other;
  if (*failure.apiKind == api::ApiErrorKind::storage) return Error::Storage;
  if (failure.status == 400 || failure.status == 422) return Error::CodeRejected;
  if (failure.status == 502 || failure.status == 503) return Error::MailUnavailable;
  switch (*failure.apiKind) {
    case api::ApiErrorKind::routeUnavailable:
      return Error::RouteUnavailable;
    case api::ApiErrorKind::noConnection:
      return Error::NoConnection;
    case api::ApiErrorKind::timeout:
      return Error::Timeout;
    default:
      return Error::ApiFailure;
  }
}

}  // namespace

PasswordRecoveryController::PasswordRecoveryController(QObject* parent) : QObject(parent) {
  // A refusal of what was typed no longer applies once it is typed again.
  connect(this, &PasswordRecoveryController::fieldsChanged, this, [this] {
    // Only the local refusals go. An error from a request, such as CodeRejected, stays until the
    // next request or refusal replaces it.
    if (error_ != Error::InvalidEmail && error_ != Error::InvalidCode && error_ != Error::ShortPassword) return;
    error_ = Error::None;
    emit changed();
  });
}

PasswordRecoveryController::~PasswordRecoveryController() {
  // Dropped first, so that a request ending inside the cancellation leaves this object alone.
  if (token_) std::exchange(token_, nullptr)->cancel();
}

void PasswordRecoveryController::setAccount(AccountScreenController* account) {
  if (account_ == account) return;
  if (account_) disconnect(account_, nullptr, this, nullptr);
  account_ = account;
  // The account's screen words itself again on a language switch; so does this one.
  if (account_) connect(account_, &AccountScreenController::changed, this, &PasswordRecoveryController::changed);
  emit changed();
}

QString PasswordRecoveryController::errorText() const {
  if (!account_) return {};
  return recoveryErrorText(error_, errorMessage_, account_->hosts().siteDomain, account_->l());
}

void PasswordRecoveryController::refuse(Error error) {
  error_ = error;
  errorMessage_.clear();
  emit changed();
}

void PasswordRecoveryController::send() {
  if (!account_ || busy()) return;
  const QString address = email_.trimmed();
  if (!plausibleEmail(address)) return refuse(Error::InvalidEmail);
  api::OrvantisApi& api = account_->api();
  // The address is copied into both lambdas, so editing the field during the request changes
  // neither the call nor sentTo_. The returned task is dropped: a QCoro task starts at once and
  // runs on without its owner.
  run(
      DiagnosticAction::recoveryRequest,
      [&api, address](const CancelToken* token) { return api.requestPasswordRecovery(address, token); },
      [this, address] {
        sentTo_ = address;
        stage_ = Stage::Confirm;
      });
}

void PasswordRecoveryController::confirm() {
  if (!account_ || busy() || stage_ != Stage::Confirm) return;
  if (!isRecoveryCode(code_)) return refuse(Error::InvalidCode);
  if (!longEnoughPassword(newPassword_)) return refuse(Error::ShortPassword);
  api::OrvantisApi& api = account_->api();
  // The code is confirmed for sentTo_, not email_, which may have been edited since the code was
  // asked for.
  run(
      DiagnosticAction::recoveryConfirm,
      [&api, address = sentTo_, code = code_.trimmed(), password = newPassword_](const CancelToken* token) {
        return api.confirmPasswordRecovery(address, code, password, token);
      },
      [this] { stage_ = Stage::Done; });
}

QCoro::Task<> PasswordRecoveryController::run(DiagnosticAction action, Request request,
                                              std::function<void()> succeeded) {
  const auto token = std::make_shared<CancelToken>();
  // Set before the first wait, so a second send() or confirm() finds busy() true. The local copy
  // keeps the token alive when token_ is emptied meanwhile.
  token_ = token;
  error_ = Error::None;
  errorMessage_.clear();
  emit changed();
  const QPointer<PasswordRecoveryController> self(this);
  Diagnostics& diagnostics = Diagnostics::current();
  const DiagnosticOperation operation = diagnostics.operation();
  diagnostics.record(DiagnosticSource::forms, DiagnosticCode::started, {.operation = operation, .action = action});
  std::exception_ptr failure;
  try {
    // The request is a by-value parameter and so lives in the coroutine frame; its captures
    // outlast the wait.
    auto requesting = request(token.get());
    co_await std::move(requesting);
  } catch (...) {
    failure = std::current_exception();
  }
  const FormFailure seen = failure ? formFailure(failure) : FormFailure{};
  // Once the token is cancelled, any failure counts as a cancellation, even a time-out that
  // arrives as another exception.
  const bool cancelled = failure && (seen.cancelled || token->isCancelled());
  // Recorded from locals alone, before the check on self, so the operation gets its closing entry
  // even when the screen is gone.
  if (!failure) {
    diagnostics.record(DiagnosticSource::forms, DiagnosticCode::succeeded, {.operation = operation, .action = action});
  } else if (cancelled) {
    diagnostics.record(DiagnosticSource::forms, DiagnosticCode::stopped, {.operation = operation, .action = action});
  } else {
    diagnostics.record(DiagnosticSource::forms, DiagnosticCode::failed,
                       {.error = failure, .operation = operation, .action = action});
  }
  // Gone, or left: nothing of this request is shown any more.
  if (!self || token_ != token) co_return;
  // Reached only while token_ is still this request's own; after leave() and a new send() it would
  // belong to the newer one.
  token_.reset();
  if (!failure) {
    // Runs before the signal, so QML sees the new stage and the end of busy() together.
    succeeded();
  } else if (!cancelled) {
    error_ = errorOf(seen);
    if (error_ == Error::ApiFailure || error_ == Error::Other) errorMessage_ = seen.message;
  }
  emit changed();
}

void PasswordRecoveryController::leave() {
  if (!token_) return;
  // Emptied before cancel(), so that a run() resuming inside the call fails its token check and
  // touches nothing.
  std::exchange(token_, nullptr)->cancel();
  emit changed();
}

void PasswordRecoveryController::togglePasswordHidden() {
  passwordHidden_ = !passwordHidden_;
  emit changed();
}

}  // namespace orvantis::account_screens

/*
 * Takes a person through confirming an e-mail address: asking for a code, then submitting it.
 * sendCode() and confirm() clear the last outcome, check the input and start a coroutine on the
 * API client of the account screen controller. Each request holds its own token; newToken() makes
 * it the current one and finished() lets a request report its outcome only while it still is.
 * followAccount() keeps the user in step with the account and fills in the address once.
 */
#include "app/features/account/email_verification_controller.h"

#include "app/core/account/account_controller.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/foundation/cancel_token.h"
#include "app/features/account/account_flow_texts.h"
#include "app/features/account/form_checks.h"
#include "app/features/account/form_failure.h"

namespace orvantis::account_screens {
namespace {

using Error = EmailVerificationController::Error;

// A failure that did not come from the API has no kind and becomes Other. No connection and a
// timeout are merged, as the person can do the same about both; kinds not named here count as
// ApiFailure.
Error errorOf(const FormFailure& failure) {
  if (!failure.apiKind) return Error::Other;
  switch (*failure.apiKind) {
    case api::ApiErrorKind::routeUnavailable:
      return Error::RouteUnavailable;
    case api::ApiErrorKind::noConnection:
    case api::ApiErrorKind::timeout:
      return Error::Unreachable;
    default:
      return Error::ApiFailure;
  }
}

// A new address becomes the account's pending one before a code is asked for it.
QCoro::Task<std::optional<QString>> codeRequest(api::OrvantisApi& api, QString address, bool changeFirst,
                                                const CancelToken* cancel) {
  // If the change fails, its exception leaves the coroutine here and no code is asked for.
  if (changeFirst) {
    auto changing = api.changeEmail(address, cancel);
    co_await std::move(changing);
  }
  auto requesting = api.requestEmailVerification(address, cancel);
  std::optional<QString> target = co_await std::move(requesting);
  co_return target;
}

}  // namespace

EmailVerificationController::EmailVerificationController(QObject* parent) : QObject(parent) {
  // A refusal of what was typed no longer applies once it is typed again.
  connect(this, &EmailVerificationController::fieldsChanged, this, [this] {
    // Just the two refusals of input are cleared. A failure reported by a request stays until the
    // next attempt, so typing does not wipe it.
    if (error_ != Error::BadAddress && error_ != Error::BadCode) return;
    error_ = Error::None;
    emit changed();
  });
}

EmailVerificationController::~EmailVerificationController() {
  // Dropped first, so that a request ending inside the cancellation leaves this object alone.
  if (token_) std::exchange(token_, nullptr)->cancel();
}

void EmailVerificationController::setAccount(AccountScreenController* account) {
  if (account_ == account) return;
  // Without this, changes of the former account would go on reaching followAccount().
  if (account_) disconnect(account_, nullptr, this, nullptr);
  account_ = account;
  if (!account_) return emit changed();
  connect(account_, &AccountScreenController::changed, this, &EmailVerificationController::followAccount);
  followAccount();
}

void EmailVerificationController::followAccount() {
  const account::AccountView& view = account_->account().view();
  loading_ = view.phase == account::AccountView::Phase::loading;
  // While loading, neither branch runs and the user is kept, so a refresh does not replace the
  // form with the loading state.
  if (view.phase == account::AccountView::Phase::data) user_ = view.data.user;
  if (view.phase == account::AccountView::Phase::error) user_.reset();
  // Done once, so that later account changes do not overwrite what the person has typed. The
  // pending address comes first, then the confirmed one, then an empty field.
  if (user_ && !prefilled_) {
    prefilled_ = true;
    address_ = user_->pendingEmail.value_or(user_->email.value_or(QString()));
    emit fieldsChanged();
  }
  emit changed();
}

EmailVerificationController::Content EmailVerificationController::content() const {
  if (!user_) return loading_ ? Content::Loading : Content::SignedOut;
  // verified_ shows success at once, before the refreshed account says the same.
  return verified_ || user_->isEmailVerified ? Content::Verified : Content::Form;
}

QString EmailVerificationController::verifiedAddress() const {
  if (user_ && user_->email && !user_->email->isEmpty()) return *user_->email;
  return address_.trimmed();
}

// Run before the input is checked, so that an earlier notice or error does not stand beside the
// new result.
void EmailVerificationController::startRequest() {
  notice_ = Notice::None;
  noticeAddress_.clear();
  error_ = Error::None;
  emit changed();
}

void EmailVerificationController::sendCode() {
  // One request at a time: a second press while one is running does nothing.
  if (!account_ || !user_ || busy()) return;
  startRequest();
  const QString address = address_.trimmed();
  if (!isVerificationAddress(address)) {
    error_ = Error::BadAddress;
    return emit changed();
  }
  // The address is changed first only when it is neither the pending nor the current one. With A
  // current and B pending, typing A or B just asks for a code, while typing C changes the address
  // before that.
  requestCode(address, user_->pendingEmail != address && user_->email != address);
}

void EmailVerificationController::confirm() {
  if (!account_ || !user_ || busy()) return;
  startRequest();
  const QString code = code_.trimmed();
  if (!isVerificationCode(code)) {
    error_ = Error::BadCode;
    return emit changed();
  }
  confirmCode(code);
}

std::shared_ptr<CancelToken> EmailVerificationController::newToken() {
  token_ = std::make_shared<CancelToken>();
  emit changed();
  return token_;
}

bool EmailVerificationController::finished(const std::shared_ptr<CancelToken>& token,
                                           const std::exception_ptr& failure) {
  // A request whose token is no longer the current one must leave the state alone; the caller then
  // stops.
  if (token_ != token) return false;
  token_.reset();
  if (failure) {
    const FormFailure seen = formFailure(failure);
    // A cancelled request ends without an error text, yet still returns false below, so no success
    // is shown for it.
    if (!seen.cancelled && !token->isCancelled()) error_ = errorOf(seen);
  }
  emit changed();
  return !failure;
}

QCoro::Task<> EmailVerificationController::requestCode(QString address, bool changeFirst) {
  const std::shared_ptr<CancelToken> token = newToken();
  // The object may be destroyed while the request is awaited. This pointer then turns null, and
  // the coroutine's own share of the token keeps the raw `cancel` pointer valid.
  const QPointer<EmailVerificationController> self(this);
  api::OrvantisApi& api = account_->api();
  const CancelToken* cancel = token.get();
  std::function<QCoro::Task<std::optional<QString>>()> steps = [&api, address, changeFirst, cancel] {
    return codeRequest(api, address, changeFirst, cancel);
  };
  std::optional<QString> target;
  std::exception_ptr failure;
  try {
    // Changing the address and asking for the code are handed over as one operation under one
    // cancel token.
    auto requesting = api.existingSessionOperation<std::optional<QString>>(cancel, std::move(steps));
    target = co_await std::move(requesting);
  } catch (...) {
    failure = std::current_exception();
  }
  // `self` has to be tested first, since finished() reads members of an object that may be gone.
  if (!self || !finished(token, failure)) co_return;
  codeSent_ = true;
  notice_ = Notice::CodeSent;
  // The address the service names is preferred; the typed one stands in when it names none.
  noticeAddress_ = target && !target->isEmpty() ? *target : address;
  emit changed();
}

QCoro::Task<> EmailVerificationController::confirmCode(QString code) {
  const std::shared_ptr<CancelToken> token = newToken();
  const QPointer<EmailVerificationController> self(this);
  std::exception_ptr failure;
  try {
    auto confirming = account_->api().confirmEmailVerification(code, token.get());
    co_await std::move(confirming);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !finished(token, failure)) co_return;
  verified_ = true;
  notice_ = Notice::Verified;
  // The used code is emptied, and fieldsChanged() lets the bound field follow.
  code_.clear();
  emit fieldsChanged();
  emit changed();
  // Tested again, because the account may have been unset during the wait or by a handler of the
  // signals above. The refresh brings in the confirmed address.
  if (account_) account_->refresh();
}

QString EmailVerificationController::noticeText() const {
  // The language comes from the account controller, so without one there is no text.
  return account_ ? verificationNoticeText(notice_, noticeAddress_, account_->l()) : QString();
}

QString EmailVerificationController::errorText() const {
  return account_ ? verificationErrorText(error_, account_->l()) : QString();
}

}  // namespace orvantis::account_screens

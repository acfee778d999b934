/*
 * Takes a subscription link, a registration or a sign-in from the form to the account. submit()
 * goes through the legal check, busy() and the field check before run() starts the operation.
 * Whether the person got in is then read from the account's view, and error() puts a local error
 * ahead of the account's own. token_ marks the submission this screen waits for; leave() and the
 * destructor hand it to cancelOperation(). The account's changed signal is passed on as this
 * object's own.
 */
#include "app/features/account/sign_in_controller.h"

#include "app/core/account/account_controller.h"
#include "app/core/api/registration_form.h"
#include "app/core/l10n/texts.h"
#include "app/core/secrets/storage_health.h"
#include "app/core/startup/open_external.h"
#include "app/features/account/account_card.h"
#include "app/features/account/account_error_text.h"

namespace orvantis::account_screens {

using l10n::Text;

SignInController::SignInController(QObject* parent) : QObject(parent) {}

SignInController::~SignInController() {
  if (token_ && account_) account_->account().cancelOperation(token_);
}

void SignInController::setAccount(AccountScreenController* account) {
  if (account_ == account) return;
  if (account_) disconnect(account_, nullptr, this, nullptr);
  account_ = account;
  if (account_) connect(account_, &AccountScreenController::changed, this, &SignInController::changed);
  emit changed();
}

void SignInController::setRegistering(bool registering) {
  // Choosing the current mode again still goes through when a local error is shown, and clears it.
  if (choices_.registering == registering && !localError_) return;
  choices_.registering = registering;
  localError_.reset();
  emit changed();
}

void SignInController::setTermsAccepted(bool accepted) {
  choices_.termsAccepted = accepted;
  emit changed();
}

void SignInController::setPrivacyAcknowledged(bool acknowledged) {
  choices_.privacyAcknowledged = acknowledged;
  emit changed();
}

bool SignInController::busy() const {
  // The second half covers loading that this screen did not start.
  return token_ != nullptr ||
         (account_ && account_->account().view().phase == account::AccountView::Phase::loading);
}

QString SignInController::error() const {
  if (localError_) return *localError_;
  if (!account_) return {};
  const account::AccountView& view = account_->account().view();
  // The view's failure is worded only in the error phase; in any other phase the text is empty.
  if (view.phase != account::AccountView::Phase::error) return {};
  return accountErrorText(view.failure, view.error, account_->hosts().siteDomain, l());
}

QVariantMap SignInController::texts() const {
  QVariantMap texts = signInTexts(choices_, l());
  texts[QStringLiteral("storageNote")] = secrets::storageHealth().unavailable() ? notRememberedNote(l()) : QString();
  return texts;
}

void SignInController::toggleLinkMode() {
  choices_.linkMode = !choices_.linkMode;
  localError_.reset();
  emit changed();
}

void SignInController::showInvite() {
  choices_.inviteShown = true;
  emit changed();
}

void SignInController::togglePasswordHidden() {
  choices_.passwordHidden = !choices_.passwordHidden;
  emit changed();
}

const l10n::L& SignInController::l() const {
  // English stands in until QML has set the account, so texts() works before that.
  return account_ != nullptr ? account_->l() : l10n::L::of(l10n::Language::english);
}

void SignInController::setLocalError(std::optional<QString> error) {
  localError_ = std::move(error);
  emit changed();
}

void SignInController::submit() {
  if (!account_) return;
  if (auto refusal = legalRefusal(choices_, l())) return setLocalError(std::move(refusal));
  if (busy()) return;
  notice_.clear();
  // Also clears the previous local error: fieldRefusal() gives nullopt when the fields pass, and
  // that is stored as well.
  setLocalError(fieldRefusal(choices_, {email_, password_, name_, link_, inviteCode_}, account_->hosts(), l()));
  if (localError_) return;
  run(account::AccountController::newToken());
}

QCoro::Task<> SignInController::run(std::shared_ptr<CancelToken> token) {
  token_ = token;
  emit changed();
  // The screen or the account may be destroyed during the wait, while this coroutine runs on. Both
  // pointers are checked before a member or the account reference is used again.
  const QPointer<SignInController> self(this);
  const QPointer<AccountScreenController> screen(account_);
  account::AccountController& account = account_->account();
  // Filled only by a registration. Empty is not equal to false, so the invite notice below cannot
  // appear after the other two ways in.
  std::optional<bool> referralApplied;
  // Taken before the wait, so it describes the code as submitted, not as edited later.
  const bool invited = choices_.inviteShown && !inviteCode_.trimmed().isEmpty();
  try {
    if (choices_.linkMode) {
      auto linking = account.signInWithSubscription(link_, token);
      co_await std::move(linking);
    } else if (choices_.registering) {
      // legalAccepted is true for what submit() lets through, since legalRefusal() stops a
      // registration with either box unticked.
      api::RegistrationForm form{.email = email_.trimmed(),
                                 .password = password_,
                                 .name = name_.trimmed(),
                                 .referralCode = choices_.inviteShown ? std::optional(inviteCode_) : std::nullopt,
                                 .legalAccepted = choices_.termsAccepted && choices_.privacyAcknowledged};
      auto registering = account.signUp(std::move(form), token);
      referralApplied = co_await std::move(registering);
    } else {
      auto signing = account.signIn(email_.trimmed(), password_, token);
      co_await std::move(signing);
    }
  } catch (const std::exception& failure) {
    // Only an input the controller refuses outright lands here; the
    // account's own failures arrive as its error state.
    if (self && screen) {
      setLocalError(accountErrorText(std::current_exception(), QString::fromUtf8(failure.what()),
                                     screen->hosts().siteDomain, screen->l()));
    }
  }
  if (!self || !screen) co_return;
  if (invited && referralApplied == false) {
    notice_ = screen->l().text(Text::inviteCodeNotFound);
  }
  const account::AccountView& view = account.view();
  // The data phase alone is not enough: with neither a user nor a subscription link nobody is
  // signed in, and the screen stays open.
  const bool inside = view.phase == account::AccountView::Phase::data && (view.data.user || view.data.subscriptionLink);
  // After leave() token_ is empty or already belongs to a newer submission, which must stay busy,
  // so only the own token is dropped.
  if (token_ == token) token_.reset();
  emit changed();
  // A submission cancelled by leave() does not ask to close, even if the account ended up signed
  // in.
  if (!token->isCancelled() && inside) emit closeRequested();
}

void SignInController::leave() {
  if (!token_) return;
  // token_ is emptied first, so busy() no longer counts this submission while the account cancels
  // it.
  const std::shared_ptr<CancelToken> token = std::exchange(token_, nullptr);
  if (account_) account_->account().cancelOperation(token);
  emit changed();
}

// The path is joined straight to the domain and so must begin with a slash.
void SignInController::openSitePage(const char* path) const {
  if (account_) openExternal(QStringLiteral("https://") + account_->hosts().siteDomain + QString::fromLatin1(path));
}

void SignInController::openTerms() const { openSitePage("/offer/"); }

void SignInController::openPrivacy() const { openSitePage("/privacy/"); }

}  // namespace orvantis::account_screens

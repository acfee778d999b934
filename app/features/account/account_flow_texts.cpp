/*
 * Maps the kinds that the recovery, verification and banner controllers publish to texts in the
 * interface language. The functions keep no state and send nothing; the controllers call them with
 * their current kind whenever a text is read, so a change of language needs no stored text
 * replaced. A kind with nothing to say gives an empty text.
 */
#include "app/features/account/account_flow_texts.h"

namespace orvantis::account_screens {

using l10n::Text;

QString recoveryErrorText(PasswordRecoveryController::Error error, const QString& message, const QString& domain,
                          const l10n::L& l) {
  using Error = PasswordRecoveryController::Error;
  switch (error) {
    case Error::None:
      return {};
    case Error::InvalidEmail:
      return l.text(Text::enterValidEmail);
    case Error::InvalidCode:
      return l.text(Text::codeIsSixDigits);
    case Error::ShortPassword:
      return l.text(Text::passwordTooShort);
    case Error::Storage:
      return l.text(Text::sessionNotSaved);
    case Error::CodeRejected:
      return l.text(Text::codeWrongOrExpired);
    case Error::MailUnavailable:
      return l.text(Text::mailNotGoingOut);
    case Error::RouteUnavailable:
      return l.text(Text::fallbackRouteRefused);
    case Error::NoConnection:
      return l.text(Text::noConnectionTo).arg(domain);
    case Error::Timeout:
      return l.text(Text::serverNotResponding);
    // These kinds have no wording here and fall through to the caller's message, returned
    // unchanged; if it is empty, so is the text.
    case Error::ApiFailure:
    case Error::Other:
      break;
  }
  return message;
}

QString verificationErrorText(EmailVerificationController::Error error, const l10n::L& l) {
  using Error = EmailVerificationController::Error;
  switch (error) {
    case Error::None:
      return {};
    case Error::BadAddress:
      return l.text(Text::checkEmailAddress);
    case Error::BadCode:
      return l.text(Text::enterSixDigits);
    case Error::RouteUnavailable:
      return l.text(Text::verificationRouteRefused);
    // One text covers a failed connection and a timeout, which the verification controller reports
    // as the same kind.
    case Error::Unreachable:
      return l.text(Text::accountUnreachableVpnWorks);
    case Error::ApiFailure:
      return l.text(Text::verificationActionFailed);
    // Unlike recovery, verification takes no message from the failure, so an unclassified one gets
    // a general text.
    case Error::Other:
      break;
  }
  return l.text(Text::couldNotReachAccount);
}

QString verificationNoticeText(EmailVerificationController::Notice notice, const QString& address, const l10n::L& l) {
  using Notice = EmailVerificationController::Notice;
  switch (notice) {
    case Notice::CodeSent:
      // The address fills the text's placeholder; the other notices ignore it.
      return l.text(Text::codeSentToNotice).arg(address);
    case Notice::Verified:
      return l.text(Text::emailVerifiedNotice);
    case Notice::None:
      break;
  }
  return {};
}

// The trial flag changes the title of the three expiry stages, and the day count is used by
// EndsSoon alone. A trial with 3 days left gives trialEndsIn with 3 in its placeholder; the
// traffic stages ignore both values.
BannerTexts bannerTexts(AccountBannerController::Stage stage, bool trial, int daysLeft, const l10n::L& l) {
  using Stage = AccountBannerController::Stage;
  switch (stage) {
    case Stage::EndsSoon:
      return {l.text(trial ? Text::trialEndsIn : Text::subscriptionEndsIn).arg(daysLeft),
              l.text(Text::expiringSubtitle)};
    case Stage::EndsToday:
      return {l.text(trial ? Text::trialEndsToday : Text::subscriptionEndsToday), l.text(Text::expiringSubtitle)};
    case Stage::Ended:
      return {l.text(trial ? Text::trialEnded : Text::subscriptionEnded), l.text(Text::expiredSubtitle)};
    case Stage::TrafficLow:
      return {l.text(Text::trafficLow), l.text(Text::trafficLowSubtitle)};
    case Stage::TrafficNearlyGone:
      return {l.text(Text::trafficNearlyGone), l.text(Text::trafficLowSubtitle)};
    case Stage::TrafficUsedUp:
      return {l.text(Text::trafficUsedUp), l.text(Text::trafficUsedUpSubtitle)};
    // A hidden banner has an empty title and subtitle.
    case Stage::None:
      break;
  }
  return {};
}

}  // namespace orvantis::account_screens

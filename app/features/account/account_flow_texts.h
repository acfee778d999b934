#pragma once
// What the password recovery and e-mail verification screens and the two
// account banners say, from the kinds their controllers publish.

#include <QString>

#include "app/core/l10n/texts.h"
#include "app/features/account/account_banner_controller.h"
#include "app/features/account/email_verification_controller.h"
#include "app/features/account/password_recovery_controller.h"

namespace orvantis::account_screens {

// `message`: the failure's own words, for the kinds that show them;
// `domain`: the service's public domain, for a missing connection.
QString recoveryErrorText(PasswordRecoveryController::Error error, const QString& message, const QString& domain,
                          const l10n::L& l);

QString verificationErrorText(EmailVerificationController::Error error, const l10n::L& l);
QString verificationNoticeText(EmailVerificationController::Notice notice, const QString& address, const l10n::L& l);

struct BannerTexts {
  QString title;
  QString subtitle;
};

BannerTexts bannerTexts(AccountBannerController::Stage stage, bool trial, int daysLeft, const l10n::L& l);

}  // namespace orvantis::account_screens

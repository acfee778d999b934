#pragma once
// What the account forms check on their own before anything is sent.

#include <QString>

namespace orvantis::account_screens {

inline constexpr int kMinimumPasswordLength = 8;

// The trimmed text has an "@" and a "." somewhere: the service judges the rest.
bool plausibleEmail(const QString& text);
bool longEnoughPassword(const QString& password);
// Six characters once trimmed, read as one integer: the code of a recovery e-mail.
bool isRecoveryCode(const QString& text);
// One "@" between non-blank parts and a dot after it, once trimmed.
bool isVerificationAddress(const QString& text);
// Exactly six digits once trimmed.
bool isVerificationCode(const QString& text);

}  // namespace orvantis::account_screens

/*
 * Checks typed form input locally, trimming all but the password before judging it.
 */
#include "app/features/account/form_checks.h"

#include <QRegularExpression>

namespace orvantis::account_screens {

bool plausibleEmail(const QString& text) {
  const QString email = text.trimmed();
  return email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.'));
}

// Blanks count here: the password is measured as typed, so seven characters fail and eight pass.
bool longEnoughPassword(const QString& password) { return password.size() >= kMinimumPasswordLength; }

bool isRecoveryCode(const QString& text) {
  const QString code = text.trimmed();
  bool integer = false;
  // The flag turns false when any part is not a number, so "12a456" fails although its size is 6.
  code.toLongLong(&integer, 10);
  return code.size() == 6 && integer;
}

bool isVerificationAddress(const QString& text) {
  // Unicode properties: a no-break space is as blank as a plain one.
  static const QRegularExpression address(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return address.match(text.trimmed()).hasMatch();
}

bool isVerificationCode(const QString& text) {
  // Without the Unicode option \d takes only the digits 0 to 9.
  static const QRegularExpression code(QStringLiteral(R"(^\d{6}$)"));
  return code.match(text.trimmed()).hasMatch();
}

}  // namespace orvantis::account_screens

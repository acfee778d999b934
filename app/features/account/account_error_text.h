#pragma once
// How the sign-in screen words a failed account operation, by its kind.

#include <QString>
#include <exception>

#include "app/core/l10n/texts.h"

namespace orvantis::account_screens {

// `domain`: the service's public name, for the no-connection text. Every
// text is passed through the redaction of secrets before it is returned.
QString accountErrorText(const std::exception_ptr& failure, const QString& fallbackText, const QString& domain,
                         const l10n::L& l);

}  // namespace orvantis::account_screens

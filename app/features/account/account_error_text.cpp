/*
 * Words a failed operation by throwing the held exception again and matching its type. Format
 * errors have texts of their own, API errors go through apiText(), other standard exceptions speak
 * in their own words, and what remains gets the caller's fallback. Whichever branch is taken,
 * accountErrorText() redacts the result last.
 */
#include "app/features/account/account_error_text.h"

#include "app/core/api/api_error.h"
#include "app/core/foundation/redaction.h"
#include "app/core/l10n/texts.h"
#include "app/core/service_answers/answer_format_error.h"
#include "app/core/share_links/subscription_format_error.h"

namespace orvantis::account_screens {

using l10n::Text;
namespace {

QString apiText(const api::OrvantisApiException& error, const QString& domain, const l10n::L& l) {
  // The status is tested before the kind, so a 401 or 409 gets its fixed text whatever kind the
  // error carries.
  if (error.statusCode() == 401) return l.text(Text::wrongEmailOrPassword);
  if (error.statusCode() == 409) {
    return l.text(Text::emailAlreadyRegistered);
  }
  const QString message = QString::fromUtf8(error.what());
  switch (error.kind()) {
    case api::ApiErrorKind::storage:
      return l.text(Text::sessionNotSaved);
    case api::ApiErrorKind::routeUnavailable:
      return l.text(Text::fallbackRouteRefused);
    case api::ApiErrorKind::noConnection:
      return l.text(Text::noConnectionTo).arg(domain);
    case api::ApiErrorKind::timeout:
      return l.text(Text::serverNotResponding);
    case api::ApiErrorKind::network:
      return l.text(Text::networkUnavailablePrefix) + message;
    case api::ApiErrorKind::server:
      break;
  }
  return message;
}

QString textFor(const std::exception_ptr& failure, const QString& fallbackText, const QString& domain,
                const l10n::L& l) {
  // std::rethrow_exception must not be given a null pointer, so this test has to come first.
  if (!failure) return fallbackText;
  try {
    // Handlers are tried in order. The one for std::exception has to stay behind the specific
    // ones, or it would take every type derived from it.
    std::rethrow_exception(failure);
  } catch (const links::SubscriptionFormatError& error) {
    using Reason = links::SubscriptionFormatError::Reason;
    return l.text(error.reason() == Reason::kUnsupported ? Text::subscriptionUnreadable : Text::linkReturnedNoServers);
  } catch (const answers::AnswerFormatError&) {
    return l.text(Text::answerNotUnderstood);
  } catch (const api::OrvantisApiException& error) {
    return apiText(error, domain, l);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return fallbackText;
  }
}

}  // namespace

QString accountErrorText(const std::exception_ptr& failure, const QString& fallbackText, const QString& domain,
                         const l10n::L& l) {
  // Redacting the finished text covers messages taken from exceptions as well as the fallback.
  return redactSensitive(textFor(failure, fallbackText, domain, l));
}

}  // namespace orvantis::account_screens

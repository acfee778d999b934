/*
 * Sorts a caught exception into cancelled, API failure or other, with the message passed through
 * redactSensitive() first.
 */
#include "app/features/account/form_failure.h"

#include "app/core/foundation/redaction.h"

namespace orvantis::account_screens {

// The pointer must hold an exception, since rethrowing a null one is undefined; callers check that
// first.
FormFailure formFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const api::ApiCancelled&) {
    return {.cancelled = true};
  } catch (const api::OrvantisApiException& error) {
    return {.apiKind = error.kind(),
            .status = error.statusCode(),
            .message = redactSensitive(QString::fromUtf8(error.what()))};
  } catch (const std::exception& error) {
    return {.message = redactSensitive(QString::fromUtf8(error.what()))};
  } catch (...) {
    return {};
  }
}

}  // namespace orvantis::account_screens

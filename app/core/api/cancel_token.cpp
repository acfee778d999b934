/*
 * Cancels a token once, setting its flag before the signal, and turns that flag into ApiCancelled.
 */
#include "app/core/api/cancel_token.h"

#include "app/core/api/api_error.h"

namespace orvantis::api {

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  emit cancelled();
}

void throwIfCancelled(const CancelToken* token) {
  if (token != nullptr && token->isCancelled()) throw ApiCancelled();
}

}  // namespace orvantis::api

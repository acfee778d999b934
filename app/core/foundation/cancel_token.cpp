/*
 * Sets the flag before signalling, so slots already read isCancelled() as true.
 */
#include "app/core/foundation/cancel_token.h"

namespace orvantis {

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  emit cancelled();
}

}  // namespace orvantis

#pragma once
// A cancelled token ends the client's operation: a request in flight is
// aborted and the operation fails with ApiCancelled.

#include <QCoroTask>

#include "app/core/foundation/cancel_token.h"

namespace orvantis::api {

// Throws ApiCancelled when `token` is given and cancelled.
void throwIfCancelled(const CancelToken* token);

// Waits for `task` until it ends or `token` is cancelled, whichever comes
// first; then throws ApiCancelled when cancelled, else hands on the task's
// error. A cancelled waiter leaves the task running for its other waiters.
QCoro::Task<> awaitUnlessCancelled(QCoro::Task<> task, const CancelToken* token);

}  // namespace orvantis::api

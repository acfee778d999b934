#pragma once
// A call in flight that others may wait for, each with a time limit of its
// own: the plugin's start, and the controller's own start-up.

#include <QCoroSignal>
#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>

#include "app/core/foundation/latch.h"

namespace orvantis::vpn {

struct PendingCall {
  Latch done;
  std::exception_ptr error;

  void finish(std::exception_ptr failure = nullptr) {
    error = failure;
    done.fire();
  }
  // True when it finished within `limit`.
  static QCoro::Task<bool> waitFor(std::shared_ptr<PendingCall> call, std::chrono::milliseconds limit) {
    if (!call->done.fired()) co_await qCoro(&call->done, &Latch::firedNow, limit);
    co_return call->done.fired();
  }
};

}  // namespace orvantis::vpn

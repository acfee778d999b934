#pragma once
// A call in flight that others may wait for, each with a time limit of its
// own: the plugin's start, and the controller's own start-up.

#include <QCoroSignal>
#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>

#include "app/core/foundation/async_helpers.h"

namespace orvantis::vpn {

struct PendingCall {
  detail::Completion done;
  bool finished = false;
  std::exception_ptr error;

  void finish(std::exception_ptr failure = nullptr) {
    error = failure;
    finished = true;
    emit done.finished();
  }
  // True when it finished within `limit`.
  static QCoro::Task<bool> waitFor(std::shared_ptr<PendingCall> call, std::chrono::milliseconds limit) {
    if (!call->finished) co_await qCoro(&call->done, &detail::Completion::finished, limit);
    co_return call->finished;
  }
};

}  // namespace orvantis::vpn

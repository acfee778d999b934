/*
 * Lets a caller stop waiting for a task without stopping the task. runInto drives the task and
 * writes its result into a shared Outcome; awaitUnlessCancelled waits on the latch in it, which
 * the token's signal fires too.
 */
#include "app/core/api/cancellation.h"

#include <QCoroSignal>
#include <memory>

#include "app/core/api/api_error.h"
#include "app/core/foundation/latch.h"

namespace orvantis::api {

void throwIfCancelled(const CancelToken* token) {
  if (token != nullptr && token->isCancelled()) throw ApiCancelled();
}

namespace {

struct Outcome {
  bool done = false;
  std::exception_ptr error;
  Latch finished;
};

QCoro::Task<> runInto(QCoro::Task<> task, std::shared_ptr<Outcome> outcome) {
  try {
    co_await std::move(task);
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  outcome->finished.fire();
}

}  // namespace

QCoro::Task<> awaitUnlessCancelled(QCoro::Task<> task, const CancelToken* token) {
  throwIfCancelled(token);
  auto outcome = std::make_shared<Outcome>();
  // Not awaited: runInto holds its own reference to the outcome, so it can finish after a
  // cancelled waiter has left.
  runInto(std::move(task), outcome);
  // A task that ended without suspending has already fired the latch, and a wait begun now would
  // miss it.
  if (!outcome->done) {
    QMetaObject::Connection link;
    if (token != nullptr) {
      link = QObject::connect(token, &CancelToken::cancelled, &outcome->finished, &Latch::fire);
    }
    co_await qCoro(&outcome->finished, &Latch::firedNow);
    QObject::disconnect(link);
  }
  throwIfCancelled(token);
  if (outcome->error) std::rethrow_exception(outcome->error);
}

}  // namespace orvantis::api

/*
 * Chains coroutines through a shared tail link: each run puts its own link at the tail and waits
 * for the one it displaced, so call order is start order. A link's signal resumes whoever waits on
 * it.
 */
#include "app/core/diagnostics_store/operation_chain.h"

#include <QCoroSignal>
#include <exception>
#include <utility>

namespace orvantis {

QCoro::Task<> OperationChain::run(std::function<QCoro::Task<>()> operation) {
  // The swap happens before the first suspension, so two calls in a row cannot take the same
  // predecessor.
  std::shared_ptr<Link> previous = std::exchange(_tail, std::make_shared<Link>());
  const std::shared_ptr<Link> own = _tail;
  QCoro::Task<> waiting = _waitFor(std::move(previous));
  co_await std::move(waiting);
  std::exception_ptr failure;
  try {
    co_await operation();
  } catch (...) {
    failure = std::current_exception();
  }
  // Outside the handler: finishing resumes the next operation at once.
  own->finished = true;
  emit own->done.finished();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> OperationChain::drained() {
  QCoro::Task<> waiting = _waitFor(_tail);
  co_await std::move(waiting);
}

QCoro::Task<> OperationChain::_waitFor(std::shared_ptr<Link> link) {
  // A finished link does not signal again; awaiting it would hang.
  if (!link || link->finished) co_return;
  auto finished = qCoro(&link->done, &detail::Completion::finished);
  co_await finished;
}

}  // namespace orvantis

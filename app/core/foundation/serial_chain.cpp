/*
 * Holds the waiting half of the chain; the template that queues actions relies on it.
 */
#include "app/core/foundation/serial_chain.h"

#include <QCoroSignal>

namespace orvantis {

QCoro::Task<> SerialChain::drained() {
  // Only the present tail is awaited; actions queued later do not prolong the wait.
  QCoro::Task<> waiting = waitFor(tail_);
  co_await std::move(waiting);
}

QCoro::Task<> SerialChain::waitFor(std::shared_ptr<Link> link) {
  if (!link || link->finished) co_return;
  auto finished = qCoro(&link->done, &detail::Completion::finished);
  co_await finished;
}

}  // namespace orvantis

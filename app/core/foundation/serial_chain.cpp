/*
 * Suspends on a link's latch until it fires; an empty chain or an already fired link needs no
 * wait.
 */
#include "app/core/foundation/serial_chain.h"

#include <QCoroSignal>

namespace orvantis {

QCoro::Task<> SerialChain::drained() {
  QCoro::Task<> waiting = waitFor(tail_);
  co_await std::move(waiting);
}

QCoro::Task<> SerialChain::waitFor(std::shared_ptr<Link> link) {
  if (!link || link->done.fired()) co_return;
  auto finished = qCoro(&link->done, &Latch::firedNow);
  co_await finished;
}

}  // namespace orvantis

/*
 * Shares one running operation among its callers: the first starts it detached, later ones wait on
 * the same latch, and run rethrows the stored error to each.
 */
#include "app/core/foundation/async_helpers.h"

namespace orvantis {

QCoro::Task<> SingleFlight::run(std::function<QCoro::Task<>()> operation) {
  std::shared_ptr<Flight> flight = current_;
  if (!flight) {
    flight = std::make_shared<Flight>();
    current_ = flight;
    auto runner = [](std::function<QCoro::Task<>()> op, std::shared_ptr<Flight> self,
                     SingleFlight* owner) -> QCoro::Task<> {
      try {
        co_await op();
      } catch (...) {
        self->error = std::current_exception();
      }
      // Cleared before the latch fires, so a waiter that resumes and calls run again starts a new
      // operation instead of joining the ended one.
      if (owner->current_ == self) owner->current_.reset();
      self->done.fire();
    };
    runner(std::move(operation), flight, this);
  }
  if (!flight->done.fired()) co_await qCoro(&flight->done, &Latch::firedNow);
  if (flight->error) std::rethrow_exception(flight->error);
}

QCoro::Task<> SingleFlight::wait() {
  std::shared_ptr<Flight> flight = current_;
  if (flight && !flight->done.fired()) co_await qCoro(&flight->done, &Latch::firedNow);
}

}  // namespace orvantis

#pragma once
// Small QCoro helpers used across the application: a bounded wait that does
// not cancel what it waits for, and single-flight operations shared by every
// caller that arrives while one is running.

#include <QObject>
#include <QCoroSignal>
#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/foundation/latch.h"

namespace orvantis {

// The outcome of a task awaited with a time-out: none when the time ran out
// first (the task goes on and its late result is dropped), else its value or
// the exception it ended with.
template <typename T>
struct Bounded {
  bool timedOut = true;
  std::optional<T> value;
  std::exception_ptr error;
};

template <>
struct Bounded<void> {
  bool timedOut = true;
  std::exception_ptr error;
};

// Waits for `task` at most `timeout`. The task keeps running after a time-out.
template <typename T>
QCoro::Task<Bounded<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout) {
  auto outcome = std::make_shared<Bounded<T>>();
  auto completion = std::make_shared<Latch>();
  auto runner = [](QCoro::Task<T> inner, std::shared_ptr<Bounded<T>> result,
                   std::shared_ptr<Latch> done) -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(inner);
      } else {
        result->value = co_await std::move(inner);
      }
    } catch (...) {
      result->error = std::current_exception();
    }
    result->timedOut = false;
    done->fire();
  };
  runner(std::move(task), outcome, completion);
  if (outcome->timedOut) co_await qCoro(completion.get(), &Latch::firedNow, timeout);
  if (outcome->timedOut) co_return Bounded<T>{};
  co_return *outcome;
}

// One operation at a time, shared: a caller that arrives while it runs waits
// for the running one instead of starting another.
class SingleFlight {
 public:
  bool running() const { return static_cast<bool>(current_); }

  // Runs `operation` unless one is running; either way completes when the
  // running operation ends. Errors of the operation reach every waiter.
  QCoro::Task<> run(std::function<QCoro::Task<>()> operation);
  // Completes when the running operation ends (at once when none runs);
  // never throws.
  QCoro::Task<> wait();

 private:
  struct Flight {
    Latch done;
    std::exception_ptr error;
  };
  std::shared_ptr<Flight> current_;
};

}  // namespace orvantis

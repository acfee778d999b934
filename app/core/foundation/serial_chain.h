#pragma once
// Runs actions strictly one after another: each starts once every action
// queued before it has ended, however that one ended; the caller gets its
// own action's result or error. The chain must outlive its actions.

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/core/foundation/latch.h"

namespace orvantis {

class SerialChain {
 public:
  template <typename T>
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> action) {
    std::shared_ptr<Link> previous = std::exchange(tail_, std::make_shared<Link>());
    const std::shared_ptr<Link> own = tail_;
    QCoro::Task<> waiting = waitFor(std::move(previous));
    co_await std::move(waiting);
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    try {
      if constexpr (std::is_void_v<T>) {
        co_await action();
      } else {
        result = co_await action();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    // Outside the handler: finishing resumes the next action at once.
    own->done.fire();
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) co_return std::move(*result);
  }

  // Completes when every action queued so far has ended; never throws.
  QCoro::Task<> drained();

 private:
  struct Link {
    Latch done;
  };
  static QCoro::Task<> waitFor(std::shared_ptr<Link> link);

  std::shared_ptr<Link> tail_;
};

}  // namespace orvantis

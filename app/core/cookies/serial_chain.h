#pragma once
// Runs actions one after another: each starts once the previous one has
// ended, however it ended; the caller gets its own action's result or error.

#include <QCoroSignal>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "app/core/foundation/async_helpers.h"

namespace orvantis::cookies {

class SerialChain {
 public:
  template <typename T>
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> action) {
    std::shared_ptr<Link> previous = std::exchange(tail_, std::make_shared<Link>());
    const std::shared_ptr<Link> own = tail_;
    if (previous && !previous->finished) {
      co_await qCoro(&previous->done, &orvantis::detail::Completion::finished);
    }
    // Marks this link finished however the action ends.
    struct Finish {
      std::shared_ptr<Link> link;
      ~Finish() {
        link->finished = true;
        emit link->done.finished();
      }
    } finish{own};
    if constexpr (std::is_void_v<T>) {
      co_await action();
    } else {
      T result = co_await action();
      co_return result;
    }
  }

 private:
  struct Link {
    orvantis::detail::Completion done;
    bool finished = false;
  };
  std::shared_ptr<Link> tail_;
};

}  // namespace orvantis::cookies

#pragma once
// Runs blocking file work on Qt's shared thread pool, so the event loop never
// waits for the disk; the awaiting coroutine resumes on its own thread.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace orvantis {

// Completes with what `work` returns or rethrows what it threw.
template <typename T>
QCoro::Task<T> offThread(std::function<T()> work) {
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
    try {
      if constexpr (std::is_void_v<T>) {
        work();
      } else {
        promise->addResult(work());
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  if constexpr (std::is_void_v<T>) {
    co_await future;
  } else {
    T result = co_await future;
    co_return result;
  }
}

}  // namespace orvantis

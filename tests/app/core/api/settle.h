#pragma once
// Waits for a task in a nested event loop and hands back its value or
// rethrows its exception. QCoro 0.8's waitFor never returns from a task
// that throws.

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

namespace orvantis::testing {

namespace detail {

struct Settled {
  std::exception_ptr failure;
  bool done = false;
  QEventLoop loop;
};

template <typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::optional<T>* value, Settled* state) {
  try {
    *value = co_await std::move(task);
  } catch (...) {
    state->failure = std::current_exception();
  }
  state->done = true;
  state->loop.quit();
}

inline QCoro::Task<> settleInto(QCoro::Task<> task, Settled* state) {
  try {
    co_await std::move(task);
  } catch (...) {
    state->failure = std::current_exception();
  }
  state->done = true;
  state->loop.quit();
}

}  // namespace detail

template <typename T>
T settle(QCoro::Task<T> task) {
  detail::Settled state;
  if constexpr (std::is_void_v<T>) {
    auto runner = detail::settleInto(std::move(task), &state);
    if (!state.done) state.loop.exec();
    if (state.failure) std::rethrow_exception(state.failure);
  } else {
    std::optional<T> value;
    auto runner = detail::settleInto(std::move(task), &value, &state);
    if (!state.done) state.loop.exec();
    if (state.failure) std::rethrow_exception(state.failure);
    return std::move(*value);
  }
}

}  // namespace orvantis::testing

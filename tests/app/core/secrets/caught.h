#pragma once
// QCoro::waitFor never returns when the task throws; tests wait for this
// wrapper instead, which turns the outcome into the error thrown, if any.

#include <QCoroTask>

#include <exception>
#include <string>

namespace orvantis::testing {

// A task's result type may not be an exception_ptr itself.
struct Caught {
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<Caught> caughtFrom(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    co_return Caught{std::current_exception()};
  }
  co_return Caught{};
}

// The message of the error of type E the task ends with; "no error" when it
// succeeds, "other error" when it throws something else.
template <typename E, typename T>
std::string errorOf(QCoro::Task<T> task) {
  const std::exception_ptr error = QCoro::waitFor(caughtFrom(std::move(task))).error;
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const E& expected) {
    return expected.what();
  } catch (...) {
    return "other error";
  }
}

}  // namespace orvantis::testing

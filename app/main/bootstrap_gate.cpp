/*
 * Awaits the start-up work, records success or any exception, then emits.
 */
#include "app/main/bootstrap_gate.h"

QCoro::Task<> BootstrapGate::run(std::function<QCoro::Task<>()> bootstrap) {
  try {
    co_await bootstrap();
    state_ = State::Ready;
  } catch (...) {
    state_ = State::Failed;
  }
  emit changed();
}

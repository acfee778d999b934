/*
 * Runs the start-up work and turns its end, normal or by exception, into a state and a signal.
 */
#include "app/main/bootstrap_gate.h"

QString BootstrapGate::failureText() const {
  return russian_ ? QStringLiteral("Не удалось подготовить приложение. Перезапустите его.")
                  : QStringLiteral("Could not prepare the app. Please restart it.");
}

// The function is taken by value, so its captures live as long as the coroutine.
QCoro::Task<> BootstrapGate::run(std::function<QCoro::Task<>()> bootstrap) {
  try {
    co_await bootstrap();
    state_ = State::Ready;
  } catch (...) {
    state_ = State::Failed;
  }
  emit changed();
}

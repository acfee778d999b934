#pragma once
// Waiting in a test while the event loop keeps running: for a condition, with
// a limit, or for a fixed time.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>

namespace orvantis::testing {

// Runs the event loop until `done` holds (true) or `limit` passes (false).
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Runs the event loop for `time`.
inline void spin(std::chrono::milliseconds time) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < time.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace orvantis::testing

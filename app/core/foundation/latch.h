#pragma once
// A one-shot signal that remembers it fired, and a wait for the first of
// several: a detached task announces its end, a recovery run waits for its
// pause, the controller's end and the cycle's deadline at once and resumes at
// whichever comes first.

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace orvantis {

class Latch : public QObject {
  Q_OBJECT

 public:
  bool fired() const { return fired_; }
  // Fires once; later calls do nothing.
  void fire();

 signals:
  void firedNow();

 private:
  bool fired_ = false;
};

// True as soon as one of `latches` has fired (at once when one already has);
// false when `limit` passed first. Without a limit it waits for a latch.
QCoro::Task<bool> firstOf(std::vector<std::shared_ptr<Latch>> latches,
                          std::optional<std::chrono::milliseconds> limit = std::nullopt);

// The task's value, or `otherwise` when one of `latches` fires first (the
// task goes on and its late value is dropped). A task that throws gives `otherwise`.
QCoro::Task<int> valueUnless(QCoro::Task<int> task, std::vector<std::shared_ptr<Latch>> latches, int otherwise);

}  // namespace orvantis

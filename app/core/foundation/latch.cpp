/*
 * Waits for several events through one-shot latches: each source is wired to a shared latch, and a
 * task's end becomes one more latch, so it can race the others.
 */
#include "app/core/foundation/latch.h"

#include <QCoroSignal>

#include <algorithm>

namespace orvantis {

void Latch::fire() {
  if (fired_) return;
  fired_ = true;
  emit firedNow();
}

QCoro::Task<bool> firstOf(std::vector<std::shared_ptr<Latch>> latches,
                          std::optional<std::chrono::milliseconds> limit) {
  std::erase(latches, nullptr);
  const auto anyFired = [&] {
    return std::any_of(latches.begin(), latches.end(), [](const auto& latch) { return latch->fired(); });
  };
  // Checked before connecting: a latch that has already fired does not emit again, so waiting for
  // its signal would miss it.
  if (anyFired()) co_return true;
  auto any = std::make_shared<Latch>();
  for (const auto& latch : latches) QObject::connect(latch.get(), &Latch::firedNow, any.get(), &Latch::fire);
  if (limit) {
    co_await qCoro(any.get(), &Latch::firedNow, *limit);
  } else {
    co_await qCoro(any.get(), &Latch::firedNow);
  }
  co_return anyFired();
}

QCoro::Task<int> valueUnless(QCoro::Task<int> task, std::vector<std::shared_ptr<Latch>> latches, int otherwise) {
  struct Outcome {
    std::shared_ptr<Latch> done = std::make_shared<Latch>();
    int value = 0;
  };
  auto outcome = std::make_shared<Outcome>();
  // Stays in place when the task throws, which gives a failure and a lost race the same result.
  outcome->value = otherwise;
  auto runner = [](QCoro::Task<int> inner, std::shared_ptr<Outcome> result) -> QCoro::Task<> {
    try {
      result->value = co_await std::move(inner);
    } catch (...) {
      // A failed task counts as no value.
    }
    result->done->fire();
  };
  runner(std::move(task), outcome);
  latches.push_back(outcome->done);
  co_await firstOf(std::move(latches));
  // If the task and another latch have both fired by now, the task's value wins.
  co_return outcome->done->fired() ? outcome->value : otherwise;
}

}  // namespace orvantis

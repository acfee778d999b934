/*
 * Queues closures under one mutex and asks the host, through the poster, for a later Drain that
 * runs them. Post wakes the host only when no wake-up is pending; a refusal hands the waking to a
 * retry thread, started on the first refusal and reused afterwards. Close sets the flag that every
 * other path checks and joins that thread.
 */
#include "plugin/frame/ui_dispatcher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "plugin/system/native_diagnostics.h"

namespace orvantis {

std::shared_ptr<UiDispatcher> UiDispatcher::Create(Poster poster) {
  std::shared_ptr<UiDispatcher> dispatcher(new UiDispatcher(std::move(poster)));
  // The poster is handed only this weak reference, so a wake-up waiting in the host does not keep
  // the dispatcher alive.
  dispatcher->self_ = dispatcher;
  return dispatcher;
}

UiDispatcher::~UiDispatcher() { Close(); }

bool UiDispatcher::Post(Task task, bool coalesce) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (coalesce) {
    latest_ = std::move(task);
  } else {
    // With 64 tasks waiting the 65th is refused, while a coalesced task still gets in because it
    // has its own slot.
    if (queue_.size() >= kMaxQueuedTasks) return false;
    queue_.push_back(std::move(task));
  }
  if (!wakePending_) WakeLocked();
  return true;
}

void UiDispatcher::WakeLocked() {
  // The poster runs with mutex_ held, so it must not call Drain or Post directly; either would
  // lock the same mutex again.
  if (poster_(self_)) {
    wakePending_ = true;
    return;
  }
  native_diagnostics::Emit("TesselVless", "operation", "failure");
  retryNeeded_ = true;
  if (!retryThread_.joinable()) retryThread_ = std::thread([this] { RetryWakeUps(); });
  retrySignal_.notify_one();
}

void UiDispatcher::RetryWakeUps() {
  std::unique_lock lock(mutex_);
  auto delay = kFirstRetryDelay;
  while (!closed_) {
    // Another Post may have woken the host meanwhile; the thread then sleeps until the next
    // refusal and starts again from the shortest delay.
    if (!retryNeeded_ || wakePending_) {
      retryNeeded_ = false;
      delay = kFirstRetryDelay;
      retrySignal_.wait(lock, [this] { return closed_ || retryNeeded_; });
      continue;
    }
    if (retrySignal_.wait_for(lock, delay, [this] { return closed_; })) break;
    if (wakePending_) continue;
    if (poster_(self_)) {
      wakePending_ = true;
    } else {
      // Successive refusals wait 10, 20, 40 ms and so on up to 640, then 1000 ms each time.
      delay = std::min(delay * 2, kMaxRetryDelay);
    }
  }
}

void UiDispatcher::Drain() {
  std::vector<Task> tasks;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // Cleared before the tasks run, so a task that posts again gets a fresh wake-up.
    wakePending_ = false;
    tasks.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    if (latest_) tasks.push_back(std::exchange(latest_, nullptr));
  }
  // Runs without the lock, because a task may itself call Post or Close.
  for (Task& task : tasks) task();
}

void UiDispatcher::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
    latest_ = nullptr;
  }
  retrySignal_.notify_all();
  // Joined outside the lock, since the retry thread needs the mutex to see closed_ and leave; the
  // id check avoids a thread joining itself.
  if (retryThread_.joinable() && retryThread_.get_id() != std::this_thread::get_id()) {
    retryThread_.join();
  }
}

}  // namespace orvantis

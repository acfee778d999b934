#pragma once
// Carries work from any thread to the UI thread, where every channel answer
// and event must be sent.
//
// Contract:
// - `Post` accepts at most 64 ordinary tasks; a coalesced task replaces the
//   previous coalesced one (only the newest status event matters).
// - At most one wake-up is in flight. A refused wake-up keeps every task and
//   is retried with back-off from a helper thread until it succeeds or the
//   dispatcher closes, so an answer is never lost to one failed post.
// - `Drain` (UI thread) runs the queued tasks in order, then the coalesced one.
// - After `Close` nothing is accepted or run. The dispatcher is shared-owned
//   so a wake-up still queued in the host after the plugin is gone finds it
//   expired instead of dangling.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvantis {

class UiDispatcher {
 public:
  using Task = std::function<void()>;
  // Asks the host to call `Drain` on the UI thread later; false when refused.
  using Poster = std::function<bool(const std::weak_ptr<UiDispatcher>& self)>;

  static constexpr std::size_t kMaxQueuedTasks = 64;
  static constexpr std::chrono::milliseconds kFirstRetryDelay{10};
  static constexpr std::chrono::milliseconds kMaxRetryDelay{1000};

  static std::shared_ptr<UiDispatcher> Create(Poster poster);
  ~UiDispatcher();

  // False when closed or when 64 ordinary tasks already wait.
  bool Post(Task task, bool coalesce);
  void Drain();
  // Drops everything pending and stops retrying. Idempotent.
  void Close();

 private:
  explicit UiDispatcher(Poster poster) : poster_(std::move(poster)) {}
  // Called with mutex_ held.
  void WakeLocked();
  void RetryWakeUps();

  std::mutex mutex_;
  std::condition_variable retrySignal_;
  std::deque<Task> queue_;
  Task latest_;
  bool wakePending_ = false;
  bool retryNeeded_ = false;
  bool closed_ = false;
  Poster poster_;
  std::weak_ptr<UiDispatcher> self_;
  std::thread retryThread_;
};

}  // namespace orvantis

/*
 * Feeds one lazily started thread from a queue, with mutex_ guarding the queue, the count and the
 * thread handle.
 */
#include "plugin/frame/owned_workers.h"

#include <utility>

namespace orvantis {

OwnedWorkers::~OwnedWorkers() { Join(); }

bool OwnedWorkers::Submit(std::function<void()> operation) {
  std::lock_guard lock(mutex_);
  // The running operation counts too: with one running and 15 waiting, the next is refused.
  if (unfinished_ >= kMaxUnfinished) return false;
  ++unfinished_;
  pending_.push_back(std::move(operation));
  if (!thread_.joinable()) {
    joining_ = false;
    thread_ = std::thread([this] { Serve(); });
  }
  signal_.notify_one();
  return true;
}

void OwnedWorkers::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    signal_.wait(lock, [this] { return joining_ || !pending_.empty(); });
    if (pending_.empty()) return;  // joining and nothing left
    std::function<void()> operation = std::move(pending_.front());
    pending_.pop_front();
    // Unlocked while the operation runs, so it and other threads can submit meanwhile.
    lock.unlock();
    operation();
    lock.lock();
    --unfinished_;
  }
}

void OwnedWorkers::Join() {
  std::thread serving;
  {
    std::lock_guard lock(mutex_);
    joining_ = true;
    // The handle is moved out so the join happens without mutex_, which Serve needs to finish.
    serving = std::move(thread_);
  }
  signal_.notify_all();
  if (serving.joinable()) serving.join();
}

}  // namespace orvantis

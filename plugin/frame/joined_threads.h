#pragma once
// Threads that run side jobs (delay measurements) in parallel and are all
// joined before their owner goes away, so none outlives the plugin.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace orvantis {

class JoinedThreads {
 public:
  JoinedThreads() = default;
  JoinedThreads(const JoinedThreads&) = delete;
  JoinedThreads& operator=(const JoinedThreads&) = delete;
  ~JoinedThreads() { JoinAll(); }

  // Starts `job` on a new thread, first joining threads that have finished.
  void Start(std::function<void()> job);
  void JoinAll();

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Entry> entries_;
};

}  // namespace orvantis

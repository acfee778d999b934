#pragma once
// Runs connect and disconnect operations off the UI thread, one at a time and
// strictly in the order they were submitted, so a stop can never overtake an
// earlier start. At most 16 operations may be unfinished (waiting or running);
// more are refused so a flood of requests cannot grow without bound.
//
// `Join` waits until every submitted operation has finished and ends the
// serving thread; the destructor joins. A later `Submit` starts a new thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvantis {

class OwnedWorkers {
 public:
  static constexpr std::size_t kMaxUnfinished = 16;

  OwnedWorkers() = default;
  OwnedWorkers(const OwnedWorkers&) = delete;
  OwnedWorkers& operator=(const OwnedWorkers&) = delete;
  ~OwnedWorkers();

  // False (nothing runs) when 16 operations are unfinished.
  bool Submit(std::function<void()> operation);
  void Join();

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable signal_;
  std::deque<std::function<void()>> pending_;
  std::size_t unfinished_ = 0;
  bool joining_ = false;
  std::thread thread_;
};

}  // namespace orvantis

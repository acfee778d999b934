/*
 * Runs each job on its own thread and joins the finished ones at the next Start, so the list does
 * not keep growing.
 */
#include "plugin/frame/joined_threads.h"

#include <algorithm>
#include <utility>

namespace orvantis {

void JoinedThreads::Start(std::function<void()> job) {
  std::erase_if(entries_, [](Entry& entry) {
    // The flag is set after the job returns, so this join waits only for the thread's exit.
    if (!entry.done->load()) return false;
    entry.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([job = std::move(job), done] {
    job();
    done->store(true);
  });
  entries_.push_back(Entry{std::move(thread), std::move(done)});
}

void JoinedThreads::JoinAll() {
  for (Entry& entry : entries_) entry.thread.join();
  entries_.clear();
}

}  // namespace orvantis

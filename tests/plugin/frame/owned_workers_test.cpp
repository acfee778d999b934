/*
 * Checks that operations run singly and in order, that sixteen unfinished ones are the limit, and
 * that work is taken again after Join. The first operation blocks until the test opens it, so the
 * rest pile up behind it and the limit is reached without relying on timing.
 */
#include "plugin/frame/owned_workers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace orvantis {
namespace {

TEST(OwnedWorkers, RunsOperationsOneAtATimeInSubmissionOrder) {
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  std::vector<int> order;
  OwnedWorkers workers;
  ASSERT_TRUE(workers.Submit([&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return open; });
    order.push_back(0);
  }));
  for (int i = 1; i < 16; ++i) {
    ASSERT_TRUE(workers.Submit([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    }));
  }
  // The blocked operation and the fifteen queued behind it make sixteen.
  EXPECT_FALSE(workers.Submit([] {}));  // sixteen unfinished
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  released.notify_all();
  workers.Join();
  std::vector<int> expected;
  for (int i = 0; i < 16; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);

  // Finished operations free their places; a new thread serves after a join.
  bool ran = false;
  ASSERT_TRUE(workers.Submit([&] { ran = true; }));
  workers.Join();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace orvantis

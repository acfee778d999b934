/*
 * Checks how tasks meant for the UI thread are queued, coalesced, refused and dropped on close.
 * Post stores a task and asks the poster for a wake-up unless one is already pending, and Drain
 * runs what is stored. The tests drain on their own thread, so the tasks can change plain local
 * variables without a lock.
 */
#include "plugin/frame/ui_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace orvantis {
namespace {

// A poster that records wake-ups instead of reaching a real UI thread; the
// test calls Drain itself, as the UI thread would.
struct RecordingPoster {
  // Both counters are atomic because the dispatcher's retry thread may call the poster while the
  // test reads them.
  std::atomic<int> wakeUps{0};
  std::atomic<int> refusals{0};
  UiDispatcher::Poster poster() {
    return [this](const std::weak_ptr<UiDispatcher>&) {
      if (refusals > 0) {
        --refusals;
        return false;
      }
      ++wakeUps;
      return true;
    };
  }
};

TEST(UiDispatcher, DrainRunsQueuedTasksInOrderThenOnlyTheNewestCoalescedOne) {
  RecordingPoster wake;
  auto dispatcher = UiDispatcher::Create(wake.poster());
  std::vector<std::string> ran;
  ASSERT_TRUE(dispatcher->Post([&] { ran.push_back("status 1"); }, true));
  ASSERT_TRUE(dispatcher->Post([&] { ran.push_back("answer A"); }, false));
  ASSERT_TRUE(dispatcher->Post([&] { ran.push_back("status 2"); }, true));
  ASSERT_TRUE(dispatcher->Post([&] { ran.push_back("answer B"); }, false));
  EXPECT_EQ(wake.wakeUps, 1);  // one wake-up in flight at most

  dispatcher->Drain();
  // "status 2" has replaced "status 1", and it runs after "answer B" although it was posted before
  // it: coalesced tasks wait for the ordinary queue.
  EXPECT_EQ(ran, (std::vector<std::string>{"answer A", "answer B", "status 2"}));

  ASSERT_TRUE(dispatcher->Post([&] { ran.push_back("answer C"); }, false));
  EXPECT_EQ(wake.wakeUps, 2);  // a drain re-arms the wake-up
}

TEST(UiDispatcher, RefusesTheSixtyFifthQueuedTaskButStillTakesStatus) {
  RecordingPoster wake;
  auto dispatcher = UiDispatcher::Create(wake.poster());
  int ran = 0;
  for (std::size_t i = 0; i < UiDispatcher::kMaxQueuedTasks; ++i) {
    ASSERT_TRUE(dispatcher->Post([&] { ++ran; }, false));
  }
  EXPECT_FALSE(dispatcher->Post([&] { ++ran; }, false));
  EXPECT_TRUE(dispatcher->Post([&] { ++ran; }, true));
  dispatcher->Drain();
  // The 64 ordinary tasks and the coalesced one, which has a place of its own; the refused task is
  // never run.
  EXPECT_EQ(ran, 65);
}

TEST(UiDispatcher, RefusedWakeUpKeepsTheTasksAndRetries) {
  RecordingPoster wake;
  // Set before the first Post, since that already asks for a wake-up. Three requests are turned
  // down and the fourth is taken.
  wake.refusals = 3;
  auto dispatcher = UiDispatcher::Create(wake.poster());
  int ran = 0;
  // Post reports success although the poster refuses: the task is kept, and only the wake-up is
  // still owed.
  ASSERT_TRUE(dispatcher->Post([&] { ++ran; }, false));
  // The retry thread keeps asking until the host takes a wake-up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (wake.wakeUps == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(wake.wakeUps, 1);
  EXPECT_EQ(wake.refusals, 0);
  dispatcher->Drain();
  EXPECT_EQ(ran, 1);
}

TEST(UiDispatcher, NothingIsAcceptedOrRunAfterClose) {
  RecordingPoster wake;
  auto dispatcher = UiDispatcher::Create(wake.poster());
  int ran = 0;
  ASSERT_TRUE(dispatcher->Post([&] { ++ran; }, false));
  dispatcher->Close();
  EXPECT_FALSE(dispatcher->Post([&] { ++ran; }, false));
  EXPECT_FALSE(dispatcher->Post([&] { ++ran; }, true));
  // The task accepted before Close is dropped as well, so draining late runs nothing.
  dispatcher->Drain();
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace orvantis

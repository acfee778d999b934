// The chain the cookie manager runs jar work on: one action at a time, in
// call order, whatever the previous one ended with.

#include <gtest/gtest.h>

#include <QCoroSignal>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/foundation/serial_chain.h"
#include "tests/app/core/secrets/caught.h"

namespace orvantis {
namespace {

using Gate = Latch;

TEST(SerialChainTest, ActionsRunOneAtATimeInCallOrder) {
  SerialChain chain;
  Gate gate;
  std::vector<std::string> log;
  // The action starts inside run() and stops at the gate, which keeps the chain busy while the
  // second one is queued.
  QCoro::Task<int> first = chain.run<int>([&]() -> QCoro::Task<int> {
    log.push_back("first starts");
    co_await qCoro(&gate, &Gate::firedNow);
    log.push_back("first ends");
    co_return 1;
  });
  QCoro::Task<int> second = chain.run<int>([&]() -> QCoro::Task<int> {
    log.push_back("second runs");
    co_return 2;
  });
  // Checked before the gate fires: the second action must not have started.
  EXPECT_EQ(log, std::vector<std::string>{"first starts"});
  gate.fire();
  // Waiting for the second task first shows that it finishes without anyone having awaited the
  // first.
  EXPECT_EQ(QCoro::waitFor(std::move(second)), 2);
  EXPECT_EQ(QCoro::waitFor(std::move(first)), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"first starts", "first ends", "second runs"}));
}

TEST(SerialChainTest, AFailureReachesOnlyItsCallerAndTheNextActionStillRuns) {
  SerialChain chain;
  Gate gate;
  // The exception is thrown only after the gate fires, so the next action is already queued behind
  // a running one when the failure comes.
  QCoro::Task<> failing = chain.run<void>([&]() -> QCoro::Task<> {
    co_await qCoro(&gate, &Gate::firedNow);
    throw std::runtime_error("jar failed");
  });
  bool ran = false;
  QCoro::Task<> next = chain.run<void>([&]() -> QCoro::Task<> {
    ran = true;
    co_return;
  });
  EXPECT_FALSE(ran);
  gate.fire();
  EXPECT_EQ(orvantis::testing::errorOf<std::runtime_error>(std::move(failing)), "jar failed");
  // The queued action's caller must not receive the earlier exception.
  EXPECT_EQ(orvantis::testing::errorOf<std::runtime_error>(std::move(next)), "no error");
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace orvantis

// Verification's building blocks: the gate that ties results to one native
// session, and the bounded probe run with its back-off.

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QElapsedTimer>

#include "app/core/vpn/tunnel_health.h"

namespace orvantis::vpn {
namespace {

using namespace std::chrono_literals;
using probes::ProbeFailure;
using probes::ProbeResult;

TunnelProbeResult Passed(int delayMs) { return {.probe = {.delayMs = delayMs}}; }
TunnelProbeResult Failed(ProbeFailure why) { return {.probe = ProbeResult::failed(why)}; }

// Two failures and then a pass give three start times, and the gaps between them are the two
// back-off waits.
TEST(RetryTunnelProbe, BacksOffFrom150To300MillisecondsUntilAProbePasses) {
  std::vector<qint64> startedAt;
  QElapsedTimer clock;
  clock.start();
  const TunnelProbe probe = [&](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
    startedAt.push_back(clock.elapsed());
    if (startedAt.size() < 3) co_return Failed(ProbeFailure::network);
    co_return Passed(37);
  };
  const TunnelProbeResult result = QCoro::waitFor(retryTunnelProbe(probe, kTunnelProbeBudget));
  EXPECT_EQ(result.probe.delayMs, 37);
  ASSERT_EQ(startedAt.size(), 3u);
  // Timers may fire a little early.
  EXPECT_GE(startedAt[1] - startedAt[0], 140);
  // 285 leaves 15 ms below the nominal 300. Only lower bounds are checked, since a loaded machine
  // may run late by any amount.
  EXPECT_GE(startedAt[2] - startedAt[1], 285);
}

TEST(RetryTunnelProbe, EndsWithTheLastFailureOrATimeout) {
  struct Case {
    const char* name;
    std::chrono::milliseconds budget;
    std::chrono::milliseconds probeTakes;
    int expectedAttempts;
    ProbeFailure expectedFailure;
  };
  // In the first case the probes fail at once, and the five waits add up to 4250 ms between six
  // attempts, so the last failure is the result. In the second, a probe that needs 2000 ms meets a
  // budget of 200 ms and ends as a timeout, although the probe itself would have answered
  // "network".
  const Case cases[] = {
      // Back-off of 150, 300, 600, 1200 and 2000 ms stays inside the budget.
      {"six attempts at most", kTunnelProbeBudget, 0ms, 6, ProbeFailure::network},
      {"an attempt that runs into the budget", 200ms, 2000ms, 1, ProbeFailure::timeout},
  };
  for (const Case& c : cases) {
    int attempts = 0;
    const TunnelProbe probe = [&](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
      // Counted before the sleep, so an attempt cut off by the budget counts too.
      ++attempts;
      if (c.probeTakes > 0ms) co_await QCoro::sleepFor(c.probeTakes);
      co_return Failed(ProbeFailure::network);
    };
    const TunnelProbeResult result = QCoro::waitFor(retryTunnelProbe(probe, c.budget));
    EXPECT_EQ(result.probe.delayMs, -1) << c.name;
    EXPECT_EQ(result.probe.failure, c.expectedFailure) << c.name;
    EXPECT_EQ(attempts, c.expectedAttempts) << c.name;
  }
}

TEST(VerifyTunnelHealth, OnlyTheCurrentNativeSessionIsVerified) {
  TunnelHealthGate gate;
  const int ticket = gate.begin();
  gate.markNativeConnected(ticket);
  EXPECT_TRUE(gate.tryBeginVerify(ticket));
  EXPECT_FALSE(gate.tryBeginVerify(ticket));  // one verification at a time
  // Without this release the ticket would still be taken when verifyTunnelHealth is called below.
  gate.endVerify(ticket);

  // Stays true throughout, so a stale result in this test comes from the gate alone.
  bool alive = true;
  int newer = 0;
  const TunnelProbe passes = [&](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
    co_await QCoro::sleepFor(10ms);
    // Skipped in the first run, where `newer` is 0. In the second it issues a newer ticket after
    // 10 ms, while the verification for `next` is still waiting for its probe.
    if (newer > 0) gate.begin();  // a DISCONNECTED arrives during the probe
    co_return Passed(20);
  };
  TunnelProbeResult result = QCoro::waitFor(verifyTunnelHealth(gate, ticket, passes, [&] { return alive; }));
  EXPECT_TRUE(result.verified);
  EXPECT_TRUE(gate.verified());

  newer = 1;
  const int next = gate.begin();
  gate.markNativeConnected(next);
  result = QCoro::waitFor(verifyTunnelHealth(gate, next, passes, [&] { return alive; }));
  // The probe did pass with 20 ms, but its ticket had been overtaken by then, so the pass must not
  // count.
  EXPECT_TRUE(result.stale);
  EXPECT_FALSE(result.verified);
  EXPECT_FALSE(gate.verified());
  EXPECT_EQ(QCoro::waitFor(verifyTunnelHealth(gate, next, passes, [&] { return alive; })).stale, true);
}

TEST(TunnelVerificationWatchdog, FiresOnceForItsTicketAndNotAfterCancel) {
  TunnelVerificationWatchdog watchdog;
  std::vector<int> fired;
  watchdog.arm(4, [&](int ticket) { fired.push_back(ticket); }, 20ms);
  watchdog.arm(5, [&](int ticket) { fired.push_back(ticket); }, 20ms);  // replaces the earlier one
  // Four times the delay of 20 ms, enough for a timer left over from ticket 4 to show itself.
  QCoro::waitFor(QCoro::sleepFor(80ms));
  EXPECT_EQ(fired, std::vector<int>{5});
  watchdog.arm(6, [&](int ticket) { fired.push_back(ticket); }, 20ms);
  // The event loop does not run between arming and cancelling, so the timer for ticket 6 has had
  // no chance to fire.
  watchdog.cancel();
  QCoro::waitFor(QCoro::sleepFor(60ms));
  EXPECT_EQ(fired, std::vector<int>{5});
}

}  // namespace
}  // namespace orvantis::vpn

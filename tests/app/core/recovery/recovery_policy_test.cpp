// The policy recovery follows: the attempt budget and its pauses, the order
// of the servers it tries, the search that stops at the first answer, and
// the stored switches.

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>
#include <QTemporaryDir>

#include <map>

#include "app/core/foundation/preferences_store.h"
#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/foundation/latch.h"
#include "app/core/recovery/switch_attempts.h"
#include "app/core/recovery/recovery_route.h"

namespace orvantis::recovery {
namespace {

using namespace std::chrono_literals;

// Drives each part of recovery on its own, with no network behind it. The budget tests call
// SwitchAttempts directly, and the ordering test compares plain link lists. The search tests put a
// ScriptedProbe in place of a real one: search() hands it to findRecoveryRoute with three fixed
// routes, and the probe's log shows how far the search went. Asynchronous calls run through
// QCoro::waitFor, which spins an event loop, so sleeps and timers take real time and the limits
// need a clear margin.
TEST(SwitchAttempts, ThreeAttemptsAfterThreeTenAndThirtySeconds) {
  SwitchAttempts attempts;
  struct Step {
    std::chrono::milliseconds pauseBefore;
    std::optional<std::chrono::milliseconds> counted;
    int countAfter;
    bool anotherAllowed;
  };
  // The rows share one SwitchAttempts, so their order matters: the pause is read before
  // countAttempt, which moves it on from 3s to 10s, then to 30s.
  const Step steps[] = {
      {3s, 3s, 1, true},
      {10s, 10s, 2, true},
      {30s, 30s, 3, false},
      {30s, std::nullopt, 3, false},  // the budget is spent: nothing changes
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(attempts.canTryAgain() || step.counted == std::nullopt);
    EXPECT_EQ(attempts.pauseBeforeNext(), step.pauseBefore);
    EXPECT_EQ(attempts.countAttempt(), step.counted);
    EXPECT_EQ(attempts.count(), step.countAfter);
    EXPECT_EQ(attempts.canTryAgain(), step.anotherAllowed);
  }
  EXPECT_EQ(attempts.pauseBefore(0), 3s);
}

TEST(SwitchAttempts, OnlyASessionOfNinetySecondsRefillsTheBudget) {
  struct Case {
    std::chrono::microseconds session;
    int countAfter;
  };
  // The limit is inclusive: one microsecond under 90s keeps both counted attempts, exactly 90s
  // clears them. Each case needs a fresh object, or a refill would carry over into the next.
  const Case cases[] = {{89'999'999us, 2}, {90s, 0}, {95s, 0}, {60s, 2}, {89s, 2}};
  for (const Case& c : cases) {
    SwitchAttempts attempts;
    attempts.countAttempt();
    attempts.countAttempt();
    attempts.sessionEnded(c.session);
    EXPECT_EQ(attempts.count(), c.countAfter) << c.session.count();
  }
}

std::vector<QString> linksOf(const std::vector<RecoveryRoute>& routes) {
  std::vector<QString> links;
  for (const RecoveryRoute& route : routes) links.push_back(route.link);
  return links;
}

TEST(OrderRecoveryRoutes, UntriedThenCurrentThenFewerStallsThenCatalogueOrder) {
  const RecoveryRoute a{"A", 0}, b{"B", 0.5}, c{"C", 0.1}, d{"D", 0.1};
  struct Case {
    const char* name;
    std::vector<RecoveryRoute> routes;
    std::optional<QString> current;
    std::set<QString> tried;
    std::vector<QString> expected;
  };
  // In the first case A has the best ratio but was tried, so it goes last, and B at 0.5 beats C at
  // 0.1 because it is current. C and D tie at 0.1 so that the third case can show a stable order.
  const Case cases[] = {
      {"tried last, current first among untried", {a, b, c}, "B", {"A"}, {"B", "C", "A"}},
      {"a tried current server comes after the untried ones", {a, b, c}, "A", {"A"}, {"C", "B", "A"}},
      {"equal ratios keep the catalogue order", {d, b, c, a}, std::nullopt, {}, {"A", "D", "C", "B"}},
      {"tried ones are ordered among themselves too", {b, c, a}, "C", {"B", "C"}, {"A", "C", "B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linksOf(orderRecoveryRoutes(c.routes, c.current, c.tried)), c.expected) << c.name;
}

struct ScriptedProbe {
  std::map<QString, int> delays;  // absent: throws
  std::map<QString, std::chrono::milliseconds> takes;
  std::vector<QString> probed;

  // The returned function keeps a pointer to this object, so the ScriptedProbe must stay in place
  // until the search is over.
  RouteProbe fn() {
    return [this](const QString& link) -> QCoro::Task<int> {
      // Logged before the sleep and the throw, so that probes that time out or fail are listed
      // too.
      probed.push_back(link);
      if (takes.contains(link)) co_await QCoro::sleepFor(takes[link]);
      if (!delays.contains(link)) throw std::runtime_error("probe failed");
      co_return delays[link];
    };
  }
};

std::optional<QString> search(ScriptedProbe& probe, std::function<bool()> goOn = [] { return true; },
                              std::chrono::milliseconds limit = 2s) {
  const std::vector<RecoveryRoute> routes{{"A", 0}, {"B", 0}, {"C", 0}};
  return QCoro::waitFor(findRecoveryRoute(QStringLiteral("A"), {}, std::move(goOn), probe.fn(), routes, limit));
}

TEST(FindRecoveryRoute, TheFirstServerThatAnswersWins) {
  ScriptedProbe probe;
  // A negative delay counts as no answer, like a throw, and the search moves on; the silent probe
  // below shows the same for zero.
  probe.delays = {{"A", -1}, {"C", 30}};  // B throws: no answer
  EXPECT_EQ(search(probe), QStringLiteral("C"));
  EXPECT_EQ(probe.probed, (std::vector<QString>{"A", "B", "C"}));

  ScriptedProbe silent;
  silent.delays = {{"A", 0}, {"B", -2}, {"C", -1}};
  EXPECT_EQ(search(silent), std::nullopt);
  EXPECT_EQ(silent.probed.size(), 3u);
}

TEST(FindRecoveryRoute, AProbeRunningPastItsLimitEndsTheSearch) {
  ScriptedProbe probe;
  probe.delays = {{"A", 10}, {"B", 10}};
  // A would answer 10, but after 500ms against a limit of 100ms. Unlike a failed probe, this ends
  // the whole search: B has an answer ready and is not asked.
  probe.takes = {{"A", 500ms}};
  EXPECT_EQ(search(probe, [] { return true; }, 100ms), std::nullopt);
  EXPECT_EQ(probe.probed, std::vector<QString>{"A"});
}

TEST(FindRecoveryRoute, StopsWhenTheRunNoLongerOwnsTheConnection) {
  ScriptedProbe probe;
  probe.delays = {{"A", 10}};
  int asked = 0;
  // Owned before the probe, lost after it: an answer that came too late is dropped.
  EXPECT_EQ(search(probe, [&] { return ++asked < 2; }), std::nullopt);
  EXPECT_EQ(probe.probed, std::vector<QString>{"A"});
}

TEST(Latch, FirstOfResumesAtTheFirstSignalOrTheLimit) {
  auto pause = std::make_shared<Latch>();
  auto deadline = std::make_shared<Latch>();
  EXPECT_FALSE(QCoro::waitFor(firstOf({pause, deadline}, 30ms)));
  // The timer can fire only while waitFor runs the event loop; 10ms against a 5s limit shows that
  // the signal ended the wait.
  QTimer::singleShot(10ms, deadline.get(), &Latch::fire);
  EXPECT_TRUE(QCoro::waitFor(firstOf({pause, deadline}, 5s)));
  EXPECT_TRUE(QCoro::waitFor(firstOf({pause, deadline})));  // already fired: at once

  auto slow = []() -> QCoro::Task<int> {
    co_await QCoro::sleepFor(5s);
    co_return 7;
  };
  // deadline has already fired, so the fallback -1 replaces a 7 that is still 5s away; pause never
  // fires in this test, so quick() delivers its value.
  EXPECT_EQ(QCoro::waitFor(valueUnless(slow(), {deadline}, -1)), -1);
  auto quick = []() -> QCoro::Task<int> { co_return 7; };
  EXPECT_EQ(QCoro::waitFor(valueUnless(quick(), {pause}, -1)), 7);
}

TEST(StoredSwitch, ReadsPublishesAndStores) {
  QTemporaryDir folder;
  PreferencesStore preferences(folder.filePath("preferences.json"));
  {
    AutoReconnectController autoReconnect(preferences);
    EXPECT_FALSE(autoReconnect.on());  // absent: off
    std::vector<bool> told;
    QObject::connect(&autoReconnect, &StoredSwitch::changed, [&](bool on) { told.push_back(on); });
    autoReconnect.set(true);
    autoReconnect.set(true);
    EXPECT_EQ(told, std::vector<bool>{true});
  }
  // The first store is still alive here, so the value must have reached the file without waiting
  // for that store's destructor.
  PreferencesStore reread(folder.filePath("preferences.json"));
  EXPECT_EQ(reread.getBool(AutoReconnectController::kPreferenceKey), true);
  EXPECT_TRUE(AutoReconnectController(reread).on());
}

}  // namespace
}  // namespace orvantis::recovery

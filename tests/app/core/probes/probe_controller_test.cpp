// The probe controller's runs over a scripted subject: which servers the
// quick probe tries and when it stops, the manual run's refusals, limits,
// report and choice, and the bounded pre-connect probe.

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <map>

#include "app/core/probes/measurement_telemetry.h"
#include "app/core/probes/probe_controller.h"
#include "app/core/probes/probe_subject.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

// A real ProbeController runs over ScriptedSubject, which takes delays from a map and records what
// it was asked to do. The controller's runs call back into the subject to measure, report and
// select, and the tests then read the subject's fields and the controller's state. The selection
// generation links the two sides: an automatic choice carries the number it saw, and the subject
// ignores it if the number has moved on. The subject must be bound before a run, which the fixture
// does.
catalogue::ServerOption option(const std::string& url) {
  return {QStringLiteral("VLESS"), links::ShareLinkEntry{url, "", "127.0.0.1", 443, url}, catalogue::ServerVariant::normal};
}

// Servers whose "configuration" is their link; delays as scripted.
class ScriptedSubject : public ProbeSubject {
 public:
  ScriptedSubject() {
    groups_.emplace_back(QStringLiteral("A"), std::vector{option("a1"), option("a2"), option("a3")});
    groups_.emplace_back(QStringLiteral("B"), std::vector{option("b1")});
  }
  const std::vector<catalogue::ServerGroup>& groups() const override { return groups_; }
  std::optional<QString> selectedLink() const override { return selected; }
  int selectionGeneration() const override { return generation; }
  bool connectionOn() const override { return on; }
  QCoro::Task<int> measureDelay(QString config) override {
    measured.push_back(config);
    co_await QCoro::sleepFor(takes);
    if (onMeasure) onMeasure();
    co_return delays.contains(config) ? delays[config] : -1;
  }
  QCoro::Task<std::vector<ServerDelay>> probeAll(ProbeAllOptions options) override {
    std::vector<ServerDelay> results;
    for (const auto& group : groups_) {
      for (const auto& o : group.options()) {
        if (!options.shouldContinue()) co_return results;
        const QString url = o.id();
        const int delay = co_await measureDelay(url);
        options.onEach(url, delay);
        results.push_back({delay, url, Measurement{group.name(), o.reportName(), QStringLiteral("node"), delay > 0, delay, std::nullopt}});
      }
    }
    co_return results;
  }
  QCoro::Task<std::vector<Measurement>> probeAllLayers() override {
    co_return std::vector<Measurement>{{QStringLiteral("A"), QStringLiteral("VLESS"), QStringLiteral("dns"), true, 3, std::nullopt}};
  }
  QCoro::Task<Measurement> measureBaseline() override {
    co_return Measurement{QStringLiteral("без VPN"), QStringLiteral("напрямую"), QStringLiteral("baseline"), true, 9, std::nullopt};
  }
  void report(std::vector<Measurement> measurements) override { reported = std::move(measurements); }
  StabilityMap localStability() const override { return local; }
  QString pathKeyOf(const catalogue::ServerOption& o) const override { return pathKey(o.id(), o.reportName()); }
  void selectAutomatically(const QString& link, int seen) override {
    if (seen == generation) selected = link;
  }

  std::optional<QString> selected;
  int generation = 0;
  bool on = false;
  std::map<QString, int> delays;
  std::chrono::milliseconds takes = 1ms;
  std::function<void()> onMeasure;
  std::vector<QString> measured;
  std::vector<Measurement> reported;
  StabilityMap local;

 private:
  std::vector<catalogue::ServerGroup> groups_;
};

class ProbeControllerTest : public ::testing::Test {
 protected:
  // The lambda reads autoServer at each call, so a test can switch it between runs. The deadline
  // of 2 s is short enough for a test to run past it.
  ProbeControllerTest() : probes([this] { return autoServer; }, telemetry, {.manualProbeDeadline = 2s}) {
    probes.bind(&subject);
  }
  ScriptedSubject subject;
  MeasurementTelemetry telemetry;
  bool autoServer = true;
  // Declared last because its constructor takes telemetry; it is also destroyed first, while the
  // subject bound to it still exists.
  ProbeController probes;
};

TEST_F(ProbeControllerTest, QuickProbeTriesTheCurrentServerFirstAndStopsAtTheFirstThatAnswers) {
  subject.selected = QStringLiteral("a2");
  // a1 would answer too, but it shares a group with the failed a2, so b1 is tried before it and
  // ends the run.
  subject.delays = {{"a2", -1}, {"a1", 300}, {"b1", 20}};
  QCoro::waitFor(probes.runForConnect());
  // a2 (current), then b1 (another group) answered: the first that answers wins, not the fastest.
  EXPECT_EQ(subject.measured, (std::vector<QString>{"a2", "b1"}));
  EXPECT_EQ(subject.selected, QStringLiteral("b1"));
  EXPECT_FALSE(probes.state().running);
  EXPECT_EQ(probes.state().delayOf(QStringLiteral("a2")), -1);
}

TEST_F(ProbeControllerTest, AUserSelectionDuringTheQuickProbeStopsIt) {
  subject.selected = QStringLiteral("a1");
  subject.delays = {{"a1", -1}, {"b1", 20}};
  subject.onMeasure = [this] { ++subject.generation; };  // the person picks a server meanwhile
  QCoro::waitFor(probes.runForConnect());
  // The generation went from 0 to 1 during a1's measurement, so b1 is not tried although it would
  // have answered in 20 ms.
  EXPECT_EQ(subject.measured.size(), 1u);
  EXPECT_EQ(subject.selected, QStringLiteral("a1"));
}

TEST_F(ProbeControllerTest, TheBoundedProbeCancelsAtItsLimit) {
  subject.takes = 500ms;
  // The limit of 100 ms falls inside the first measurement, which takes 500 ms, so the probe
  // reports false.
  const bool finished = QCoro::waitFor(runBoundedPreconnectProbe([this] { probes.cancel(); },
                                                                 [this] { return probes.runForConnect(); }, 100ms));
  EXPECT_FALSE(finished);
  // The state is already idle here, while the abandoned measurement is still sleeping.
  EXPECT_FALSE(probes.state().running);
  // Long enough for the 500 ms measurement to end, so a run that carried on would show up as a
  // second entry in `measured`.
  QCoro::waitFor(QCoro::sleepFor(700ms));
  EXPECT_EQ(subject.measured.size(), 1u);  // the abandoned run stopped at its next check
  EXPECT_EQ(subject.selected, std::nullopt);

  // With no co_await or co_return in its body this is a plain function, so it throws when called
  // and not when its task is awaited.
  auto failing = []() -> QCoro::Task<> { throw std::runtime_error("probe blew up"); };
  auto bounded = [&]() -> QCoro::Task<bool> {
    try {
      co_return co_await runBoundedPreconnectProbe([] {}, failing, 1s);
    } catch (const std::runtime_error&) {
      co_return true;  // the error reached the caller
    }
  };
  EXPECT_TRUE(QCoro::waitFor(bounded()));
}

TEST_F(ProbeControllerTest, NothingIsMeasuredWhileConnected) {
  subject.on = true;
  QCoro::waitFor(probes.runAll());
  // The manual run leaves a flag saying why it measured nothing.
  EXPECT_TRUE(probes.state().skippedWhileConnected);
  EXPECT_TRUE(subject.measured.empty());
  QCoro::waitFor(probes.runForConnect());
  EXPECT_TRUE(subject.measured.empty());
}

TEST_F(ProbeControllerTest, TheManualRunReportsEverythingAndChoosesTheFastestThatDoesNotStall) {
  subject.delays = {{"a1", 50}, {"a2", 80}, {"a3", -1}, {"b1", 120}};
  // 101 stalls in 20 sessions is 5.05 and rules a1 out, while 100 in 20 is exactly 5 and is still
  // allowed. Of the servers left, a2 with 80 ms beats b1 with 120 ms.
  subject.local = {{pathKey(QStringLiteral("a1"), QStringLiteral("VLESS")), {20, 101, 0}},
                   {pathKey(QStringLiteral("a2"), QStringLiteral("VLESS")), {20, 100, 0}}};
  QCoro::waitFor(probes.runAll());
  EXPECT_EQ(subject.selected, QStringLiteral("a2"));  // a1 stalls 5.05 times per session
  EXPECT_FALSE(probes.state().running);
  EXPECT_FALSE(probes.state().incomplete);
  // 1 baseline + 1 layer + 4 servers; the failed a3 is reported as well.
  ASSERT_EQ(subject.reported.size(), 6u);  // baseline, the layers, then every server
  EXPECT_EQ(subject.reported[0].probe, QStringLiteral("baseline"));
  EXPECT_EQ(subject.reported[1].probe, QStringLiteral("dns"));
  EXPECT_EQ(subject.reported[2].probe, QStringLiteral("node"));

  autoServer = false;
  // Clears the choice of the first run, which would otherwise hide whether the second one selected
  // anything.
  subject.selected.reset();
  QCoro::waitFor(probes.runAll());
  EXPECT_EQ(subject.selected, std::nullopt);
}

TEST_F(ProbeControllerTest, ARunPastTheDeadlineIsMarkedIncompleteAndKeepsWhatItMeasured) {
  // Against the 2 s deadline, measurements end at about 800 and 1600 ms; the third would end at
  // 2400 ms. That leaves two delays.
  subject.takes = 800ms;
  subject.delays = {{"a1", 50}, {"a2", 40}};
  QCoro::waitFor(probes.runAll());
  EXPECT_TRUE(probes.state().incomplete);
  EXPECT_FALSE(probes.state().running);
  EXPECT_EQ(probes.state().delays.size(), 2u);
  // An incomplete run keeps its delays in the state only: nothing is reported or selected,
  // although a2 had answered in 40 ms.
  EXPECT_TRUE(subject.reported.empty());
  EXPECT_EQ(subject.selected, std::nullopt);
}

}  // namespace
}  // namespace orvantis::probes

// Choosing servers: the quick pre-connect candidates, the fastest stable
// server after a full run, and the sweep over all servers with four workers.

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <map>

#include "app/core/probes/best_choice.h"
#include "app/core/probes/probe_all.h"
#include "app/core/probes/quick_candidates.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

// Table-driven cases check the two selectors, quickProbeCandidates (through quickIds) and
// vybratLuchshiy, while the probeAll tests run the coroutine to its end with QCoro::waitFor.
// FakeMeasure takes the place of the network: probeAll calls the function that fn() returns, and
// the fake notes starts and concurrency in its own members, which the tests read afterwards. Each
// fake therefore has to outlive the run it measures. catalogueOf numbers the servers so that
// position, url and expected delay can be derived from one another.
struct Server {
  std::string group;
  std::string id;
  bool operator==(const Server&) const = default;
};

// Group and id are passed as accessors, so the selector works on this plain struct. The ids come
// back in the order returned, so comparing them checks the order as well as the choice.
std::vector<std::string> quickIds(const std::vector<Server>& servers, const std::optional<Server>& current) {
  std::vector<std::string> ids;
  for (const Server& s : quickProbeCandidates(servers, current, [](const Server& s) { return s.group; },
                                              [](const Server& s) { return s.id; })) {
    ids.push_back(s.id);
  }
  return ids;
}

TEST(QuickProbeCandidates, CurrentFirstThenOtherGroupsThenListOrder) {
  // In twoGroups the last A server stands after the B ones, so picking by group and picking by
  // list position give different answers.
  const std::vector<Server> oneGroup{{"A", "1"}, {"A", "2"}, {"A", "3"}, {"A", "4"}, {"A", "5"}};
  const std::vector<Server> twoGroups{{"A", "1"}, {"A", "2"}, {"B", "3"}, {"B", "4"}, {"A", "5"}};
  struct Case {
    std::vector<Server> servers;
    std::optional<Server> current;
    std::vector<std::string> expected;
  };
  // With A/2 current, 2 comes first, then 3 as the first server of another group, then 1 as the
  // first one left in the list. Five servers still yield three candidates.
  const Case cases[] = {
      {oneGroup, Server{"A", "3"}, {"3", "1", "2"}},
      {twoGroups, Server{"A", "2"}, {"2", "3", "1"}},
      {twoGroups, Server{"B", "4"}, {"4", "1", "2"}},
      {twoGroups, std::nullopt, {"1", "3", "2"}},
      {twoGroups, Server{"C", "9"}, {"1", "3", "2"}},  // a current server no longer listed is not tried
      {{{"A", "1"}}, Server{"A", "1"}, {"1"}},
      {{{"A", "1"}, {"B", "2"}}, std::nullopt, {"1", "2"}},
      {{}, Server{"A", "1"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(quickIds(c.servers, c.current), c.expected);
}

TEST(PickBestServer, FastestAmongServersThatDoNotStallTooOften) {
  struct Case {
    const char* name;
    DelayList delays;
    StabilityMap local;
    std::optional<QString> expected;
  };
  const auto key = [](const QString& link) { return pathKey(link, QStringLiteral("VLESS")); };
  const Case cases[] = {
      {"nothing answered", {{"a", -1}, {"b", 0}}, {}, std::nullopt},
      {"empty", {}, {}, std::nullopt},
      {"lowest delay", {{"a", 300}, {"b", 120}, {"c", -1}, {"d", 200}}, {}, QStringLiteral("b")},
      {"equal delays: the earlier", {{"a", 300}, {"b", 120}, {"c", 120}}, {}, QStringLiteral("b")},
      {"5.05 stalls per session is dropped",
       {{"a", 100}, {"b", 200}},
       {{key("a"), {20, 101, 0}}},
       QStringLiteral("b")},
      {"5.0 stalls per session is kept", {{"a", 100}, {"b", 200}}, {{key("a"), {20, 100, 0}}}, QStringLiteral("a")},
      {"all with records dropped, none without: fastest of all",
       {{"a", 100}, {"b", 200}},
       {{key("a"), {3, 30, 0}}, {key("b"), {3, 30, 0}}},
       QStringLiteral("a")},
      {"a record without sessions does not count",
       {{"a", 100}, {"b", 200}},
       {{key("a"), {0, 0, 9}}},
       QStringLiteral("a")},
      {"a failed server's record is ignored",
       {{"a", -1}, {"b", 200}, {"c", 150}},
       {{key("a"), {3, 0, 0}}, {key("c"), {3, 30, 0}}},
       QStringLiteral("b")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickBestServer(key, StabilityView(c.local, {}), c.delays), c.expected) << c.name;
  }
}

catalogue::ServerOption option(const std::string& url) {
  return {QStringLiteral("VLESS"), links::ShareLinkEntry{url, "", "127.0.0.1", 443, "{}"}, catalogue::ServerVariant::normal};
}

// Numbers run on across groups: catalogueOf(3, 4) puts s0 to s3 in G0, s4 to s7 in G1 and s8 to
// s11 in G2, so a server's index equals the number in its url.
std::vector<catalogue::ServerGroup> catalogueOf(int groups, int perGroup) {
  std::vector<catalogue::ServerGroup> result;
  for (int g = 0; g < groups; ++g) {
    std::vector<catalogue::ServerOption> options;
    for (int o = 0; o < perGroup; ++o) options.push_back(option("s" + std::to_string(g * perGroup + o)));
    result.emplace_back(QStringLiteral("G%1").arg(g), std::move(options));
  }
  return result;
}

// A stand-in measurement: the server's number as its delay after a pause
// that varies, so the workers finish out of order.
struct FakeMeasure {
  // Overrides by url; a server not listed here gets a delay computed from its number.
  std::map<std::string, int> delays;
  int running = 0;
  // High-water mark of running, which shows how far the workers overlapped.
  int mostAtOnce = 0;
  std::vector<std::string> started;

  // The lambda captures this, and the capture lives in the closure rather than in the coroutine
  // frame, so both the closure and the FakeMeasure must stay alive while a measurement is
  // suspended.
  MeasureServer fn() {
    return [this](const catalogue::ServerOption& server) -> QCoro::Task<int> {
      // Copied before the pause, so the server reference is not needed once the coroutine resumes.
      const std::string url = server.link().url;
      started.push_back(url);
      mostAtOnce = std::max(mostAtOnce, ++running);
      // Pauses of 5, 12 or 19 ms by the number modulo 3: s3 takes 5 ms and can overtake s1 and s2.
      co_await QCoro::sleepFor(std::chrono::milliseconds(5 + 7 * (std::stoi(url.substr(1)) % 3)));
      // Comes before the throw, so the failing s5 does not stay counted as running.
      --running;
      if (url == "s5") throw std::runtime_error("measurement blew up");
      // The added 1 keeps s0 at a positive delay; s11 gives 111.
      co_return delays.contains(url) ? delays[url] : std::stoi(url.substr(1)) * 10 + 1;
    };
  }
};

TEST(ProbeAll, MeasuresEveryServerFourAtATimeReportingInCatalogueOrder) {
  const auto groups = catalogueOf(3, 4);
  FakeMeasure measure;
  measure.delays = {{"s2", 70000}, {"s7", -1}};
  std::vector<std::pair<QString, int>> told;
  const auto results = QCoro::waitFor(probeAll(
      groups, measure.fn(),
      {.onEach = [&](const QString& url, int delay) { told.emplace_back(url, delay); }}));

  // Equality also proves that the workers overlap, since a sequential run would leave 1 here.
  EXPECT_EQ(measure.mostAtOnce, kProbeWorkers);
  // Fatal on mismatch, because the table further down indexes up to results[11].
  ASSERT_EQ(results.size(), 12u);
  EXPECT_EQ(told.size(), 12u);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const ServerDelay& r = results[i];
    EXPECT_EQ(r.url, QStringLiteral("s%1").arg(i));
    EXPECT_EQ(r.measurement.node, QStringLiteral("G%1").arg(i / 4));
    EXPECT_EQ(r.measurement.protocol, QStringLiteral("VLESS"));
    EXPECT_EQ(r.measurement.probe, QStringLiteral("node"));
  }
  struct Expect {
    std::size_t index;
    int delay;
    bool ok;
  };
  // 70000 is passed on as measured but is not ok; s5 threw and s7 returned -1, and both end as -1.
  for (const Expect& e : {Expect{0, 1, true}, Expect{2, 70000, false}, Expect{5, -1, false},
                          Expect{7, -1, false}, Expect{11, 111, true}}) {
    EXPECT_EQ(results[e.index].delayMs, e.delay) << e.index;
    EXPECT_EQ(results[e.index].measurement.ok, e.ok) << e.index;
    EXPECT_EQ(results[e.index].measurement.delayMs, e.ok ? std::optional<int>(e.delay) : std::nullopt);
  }
}

TEST(ProbeAll, StopsTakingServersOnceToldToStop) {
  const auto groups = catalogueOf(1, 10);
  FakeMeasure measure;
  int told = 0;
  // s0 and s3 pause for 5 ms and end first, with four and then five servers started, so both are
  // told and s4 and s5 are taken. That makes six, and the predicate turns false for whatever ends
  // later.
  const auto results = QCoro::waitFor(probeAll(groups, measure.fn(),
                                               {.shouldContinue = [&] { return measure.started.size() < 6; },
                                                .onEach = [&](const QString&, int) { ++told; }}));
  // Six were taken: the two that ended before the stop were told, the four
  // that ended after it are kept but not told.
  EXPECT_EQ(measure.started.size(), 6u);
  EXPECT_EQ(results.size(), 6u);
  EXPECT_EQ(told, 2);
  // Text comparison is enough because the numbers have one digit; strict order also rules out
  // duplicates.
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_LT(results[i - 1].url, results[i].url);
}

TEST(ProbeAll, NoServersNoWork) {
  FakeMeasure measure;
  EXPECT_TRUE(QCoro::waitFor(probeAll({}, measure.fn())).empty());
  EXPECT_TRUE(measure.started.empty());
}

TEST(ProbeAll, FewerServersThanWorkers) {
  FakeMeasure measure;
  // The temporary catalogue lives until the end of the full expression, and so through the whole
  // waitFor.
  EXPECT_EQ(QCoro::waitFor(probeAll(catalogueOf(1, 2), measure.fn())).size(), 2u);
  EXPECT_EQ(measure.mostAtOnce, 2);
}

}  // namespace
}  // namespace orvantis::probes

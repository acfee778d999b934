// The site list worked out into networks at a connect, with a stand-in for
// the resolver where a real one would need names of the outside world.

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <map>

#include "app/core/bypass/bypass_resolution.h"

namespace orvantis::bypass {
namespace {

using namespace std::chrono_literals;

struct Resolver {
  std::map<QString, QStringList> answers;
  std::map<QString, std::chrono::milliseconds> delays;
  int inFlight = 0;
  int mostAtOnce = 0;

  Ipv4Lookup lookup() {
    return [this](QString name) -> QCoro::Task<QStringList> {
      ++inFlight;
      mostAtOnce = std::max(mostAtOnce, inFlight);
      const auto delay = delays.find(name);
      co_await QCoro::sleepFor(delay == delays.end() ? 10ms : delay->second);
      --inFlight;
      const auto answer = answers.find(name);
      co_return answer == answers.end() ? QStringList() : answer->second;
    };
  }
};

TEST(BypassResolution, NetworksAsWrittenAndEveryAddressOfANameAsItsOwn) {
  Resolver resolver;
  resolver.answers[QStringLiteral("two.example")] = {QStringLiteral("192.0.2.7"), QStringLiteral("192.0.2.8")};
  resolver.answers[QStringLiteral("slow.example")] = {QStringLiteral("192.0.2.9")};
  resolver.delays[QStringLiteral("slow.example")] = 500ms;
  const QStringList networks = QCoro::waitFor(resolveBypassNetworks(
      {QStringLiteral("two.example"), QStringLiteral("198.51.100.0/24"), QStringLiteral("gone.example"),
       QStringLiteral("slow.example"), QStringLiteral("1.2.3.4/24")},
      resolver.lookup(), {.perName = 100ms}));
  EXPECT_EQ(networks, (QStringList{QStringLiteral("192.0.2.7/32"), QStringLiteral("192.0.2.8/32"),
                                   QStringLiteral("198.51.100.0/24")}))
      << "a name without an answer, one too slow and an entry that does not read stay out";
}

TEST(BypassResolution, AtMostEightLookupsAtOnceAndAtMostTheLimitOfNetworks) {
  Resolver resolver;
  QStringList names;
  for (int i = 0; i < 20; ++i) {
    const QString name = QStringLiteral("n%1.example").arg(i);
    names.append(name);
    resolver.answers[name] = {QStringLiteral("192.0.2.%1").arg(i + 1)};
  }
  const QStringList networks = QCoro::waitFor(resolveBypassNetworks(names, resolver.lookup(), {.maxNetworks = 12}));
  EXPECT_EQ(resolver.mostAtOnce, 8);
  EXPECT_EQ(networks.size(), 12);
}

}  // namespace
}  // namespace orvantis::bypass

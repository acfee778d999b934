// Prints how long a subscription of 1000 servers takes to become the
// catalogue: parse and filter, group, and carry a selection over an update
// that rotated every link. Not a test: it asserts nothing and only reports.

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/core/catalogue/parse_profiles.h"
#include "app/core/catalogue/server_grouping.h"
#include "app/core/catalogue/subscription_state.h"

namespace {

using namespace orvantis::catalogue;

const orvantis::ServiceHosts kHosts{.primary = QStringLiteral("api.orvantis.test"), .cdn = QStringLiteral("cdn.orvantis.test")};

// 1000 servers over 50 places, five kinds per place, four same-named
// servers of each kind; generation tells apart the credentials of two
// otherwise equal lists.
std::string Subscription(int generation) {
  static const char* const kKinds[] = {"VLESS", "VLESS Reality", "Hysteria2", "VLESS старый порт", "WS запасной"};
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "b831381d-6324-4d53-%04x-%012x", generation, i);
    const QByteArray name = QByteArray("🇩🇪 Место ") + QByteArray::number(i % 50) + " " + kKinds[(i / 50) % 5];
    text += std::string("vless://") + uuid + "@203.0.113." + std::to_string(i % 250) + ":" + std::to_string(1000 + i) +
            "?encryption=none&security=tls&sni=example.org&type=tcp#" + name.toPercentEncoding().toStdString() + "\n";
  }
  return text;
}

template <typename Work>
void Measure(const char* name, Work work) {
  constexpr int kRounds = 20;
  std::size_t count = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < kRounds; ++round) count = work();
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("catalogue %-44s %5zu: %7.2f ms\n", name, count, elapsed.count() / kRounds);
}

}  // namespace

int main() {
  const std::string before = Subscription(1);
  const std::string after = Subscription(2);
  const auto profiles = parseProfiles(before, kHosts).profiles;

  Measure("parse + filter 1000 links (servers)", [&] { return parseProfiles(before, kHosts).profiles.size(); });
  Measure("group 1000 servers (groups)", [&] { return groupServers(profiles, kHosts).size(); });
  Measure("parse + group 1000 links (groups)",
          [&] { return groupServers(parseProfiles(before, kHosts).profiles, kHosts).size(); });

  // The last server selected; the update rotates every link, so it is found by its path.
  CatalogueState current = applySubscription({}, before, kHosts).state;
  current.selection.link = QString::fromStdString(current.profiles.back().url);
  Measure("update with every link rotated (servers)",
          [&] { return applySubscription(current, after, kHosts).state.profiles.size(); });
  return 0;
}

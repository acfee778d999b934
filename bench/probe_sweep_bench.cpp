// Prints how long a full sweep over 100 servers takes: every server measured
// through its own temporary real core (four at a time) to a VLESS server and
// a check endpoint on loopback. Its floors: the bare core's start-to-listening
// time, once per server, divided among the workers; and the same bare work
// (start, one request, stop) done four at a time, which a machine with fewer
// cores than workers cannot divide. Not a test: it asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/core/probes/delay_probe.h"
#include "app/core/probes/probe_all.h"
#include "bench/bare_core.h"
#include "bench/figures.h"
#include "bench/median.h"
#include "tests/app/core/probes/check_endpoint.h"
#include "tests/app/core/probes/core_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace {

using namespace orvantis;

// Odd, so the median is a round with as many below as above: index 7 / 2 = 3 of the sorted values.
constexpr int kFloorRounds = 7;

// The bare core's median start-to-listening time; 0 when it never listened.
double bareCoreStartMs(const QTemporaryDir& folder, std::uint16_t serverPort) {
  const testing::LoopbackHttpServer site("ok");
  std::vector<double> starts;
  for (int round = 0; round < kFloorRounds; ++round) {
    const auto run = bench::runBareCore(ORVANTIS_CORE_PATH, folder.path().toStdString(), serverPort, site.port());
    // One failed round discards the others, so a median never rests on fewer rounds than planned.
    if (!run) return 0;
    starts.push_back(run->listeningMs);
  }
  return bench::median(starts);
}

// Milliseconds for `servers` bare core runs, `workers` at a time; 0 when one failed.
double bareSweepMs(const QTemporaryDir& folder, std::uint16_t serverPort, int servers, int workers) {
  const testing::LoopbackHttpServer site("ok");
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int worker = 0; worker < workers; ++worker) {
    // Each worker writes its core's configuration in a folder of its own.
    const std::filesystem::path own = std::filesystem::path(folder.path().toStdString()) / std::to_string(worker);
    std::filesystem::create_directories(own);
    threads.emplace_back([&, own] {
      while (next.fetch_add(1) < servers) {
        if (!bench::runBareCore(ORVANTIS_CORE_PATH, own, serverPort, site.port())) failed = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (failed) return 0;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Builds groups * perGroup options that share one config and differ only in the number after '#'.
// With 10 per group, group 3 option 7 becomes number 37, so no two URLs are equal.
std::vector<catalogue::ServerGroup> catalogueOf(int groups, int perGroup, const std::string& config) {
  std::vector<catalogue::ServerGroup> result;
  for (int g = 0; g < groups; ++g) {
    std::vector<catalogue::ServerOption> options;
    for (int o = 0; o < perGroup; ++o) {
      const std::string url = "vless://bench@127.0.0.1#" + std::to_string(g * perGroup + o);
      options.emplace_back(QStringLiteral("VLESS"), links::ShareLinkEntry{url, "", "127.0.0.1", 0, config},
                           catalogue::ServerVariant::normal);
    }
    result.emplace_back(QStringLiteral("Group %1").arg(g), std::move(options));
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir folder;
  testing::LoopbackVlessServer server(folder.path().toStdString());
  probes::testing::CheckEndpoint endpoint;
  if (!server.ready()) {
    std::fprintf(stderr, "probe_sweep_bench: the VLESS server did not start\n");
    return 1;
  }
  const auto groups = catalogueOf(10, 10, probes::testing::vlessConfig(server.port()).toStdString());
  const probes::DelayProbeSettings settings{.corePath = QStringLiteral(ORVANTIS_CORE_PATH),
                                            .checkUrl = endpoint.url()};

  QElapsedTimer total;
  total.start();
  const std::vector<probes::ServerDelay> results =
      QCoro::waitFor(probes::probeAll(groups, [&](const catalogue::ServerOption& option) -> QCoro::Task<int> {
        const probes::ProbeResult result =
            co_await probes::measureDelay(QString::fromStdString(option.link().config), settings);
        co_return result.delayMs;
      }));
  const qint64 elapsed = total.elapsed();

  std::vector<int> delays;
  for (const probes::ServerDelay& r : results) {
    if (probes::isUsableDelay(r.delayMs)) delays.push_back(r.delayMs);
  }
  std::sort(delays.begin(), delays.end());
  std::printf("probe sweep: %zu servers, %zu answered, %d workers, total %lld ms (%.0f ms per server)\n",
              results.size(), delays.size(), probes::kProbeWorkers, static_cast<long long>(elapsed),
              results.empty() ? 0.0 : static_cast<double>(elapsed) / static_cast<double>(results.size()));
  if (!delays.empty()) {
    std::printf("probe sweep: measured delay median %d ms, worst %d ms\n", delays[delays.size() / 2], delays.back());
  }
  const double coreStart = bareCoreStartMs(folder, server.port());
  bench::printBesideFloor("probe sweep over 100 servers", static_cast<double>(elapsed),
                          "100 x bare core start to listening / workers",
                          coreStart * static_cast<double>(results.size()) / probes::kProbeWorkers,
                          bench::Goal::ratio(2.0));
  const double bareSweep = bareSweepMs(folder, server.port(), static_cast<int>(results.size()), probes::kProbeWorkers);
  bench::printBesideFloor("probe sweep over 100 servers", static_cast<double>(elapsed),
                          "the same bare core runs, start + one request + stop, as many at a time", bareSweep,
                          bench::Goal::ratio(2.0));
  return 0;
}

// Prints how long a connect takes until the tunnel is verified: the real
// plugin starts the real core in proxy mode to a VLESS server on loopback,
// and the connection counts as up once a request passed through it. Not a
// test: it asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/loopback_vpn_session.h"

namespace {

constexpr int kRounds = 5;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  orvantis::bench::LoopbackVpnSession session;
  if (!session.failure().isEmpty()) {
    std::fprintf(stderr, "connect_verify_bench: set-up failed: %s\n", session.failure().toStdString().c_str());
    return 1;
  }
  std::vector<qint64> times;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    const bool up = session.connectVerified();
    const qint64 elapsed = clock.elapsed();
    QCoro::waitFor(session.controller().disconnect());
    if (!up) {
      std::fprintf(stderr, "connect_verify_bench: round %d never reached on\n", round + 1);
      return 1;
    }
    times.push_back(elapsed);
  }
  std::sort(times.begin(), times.end());
  std::printf("connect to verified on (proxy mode, loopback): %d rounds, median %lld ms, best %lld ms, worst %lld ms\n",
              kRounds, static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.front()),
              static_cast<long long>(times.back()));
  return 0;
}

// Prints how long a connect takes until the tunnel is verified: the real
// plugin starts the real core in proxy mode (or, given "tunnel", the full
// tunnel, with its firewall and routes: run it inside a network namespace of
// its own) to a VLESS server on loopback, and the connection counts as up
// once a request passed through it. Its floor: the same core program started
// alone until it listens, plus one request through it. Not a test: it
// asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/bare_core.h"
#include "bench/figures.h"
#include "bench/loopback_vpn_session.h"
#include "bench/median.h"
#include "tests/support/loopback_http_server.h"

namespace {

constexpr int kRounds = 7;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool tunnel = argc > 1 && std::string_view(argv[1]) == "tunnel";
  orvantis::bench::LoopbackVpnSession session(tunnel ? orvantis::vpn::ConnectionMode::tunnel
                                                     : orvantis::vpn::ConnectionMode::proxy);
  const orvantis::testing::LoopbackHttpServer site("ok");
  const QTemporaryDir folder;
  if (!session.failure().isEmpty() || !site.listening()) {
    std::fprintf(stderr, "connect_verify_bench: set-up failed: %s\n", session.failure().toStdString().c_str());
    return 1;
  }
  std::vector<double> connects;
  std::vector<double> floors;
  for (int round = 0; round < kRounds; ++round) {
    const auto bare =
        orvantis::bench::runBareCore(ORVANTIS_CORE_PATH, folder.path().toStdString(), session.serverPort(), site.port());
    QElapsedTimer clock;
    clock.start();
    const bool up = session.connectVerified();
    const qint64 elapsed = clock.elapsed();
    QCoro::waitFor(session.controller().disconnect());
    if (!up || !bare) {
      std::fprintf(stderr, "connect_verify_bench: round %d: %s\n", round + 1,
                   up ? "the bare core did not serve" : "never reached on");
      return 1;
    }
    connects.push_back(static_cast<double>(elapsed));
    floors.push_back(bare->listeningMs + bare->requestMs);
  }
  orvantis::bench::printBesideFloor(tunnel ? "connect to verified on (full tunnel, in a namespace, median)"
                                           : "connect to verified on (proxy mode, loopback, median)",
                                    orvantis::bench::median(connects), "bare core start to listening + one request",
                                    orvantis::bench::median(floors), orvantis::bench::Goal::ratio(2.0));
  return 0;
}

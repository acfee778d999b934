// Prints what staying connected costs while nothing is sent: resident memory
// of the application with its plugin and of the core, after 60 s connected
// and idle, and the CPU share of each over those 60 s. Proxy mode, the real
// plugin and core, a VLESS server on loopback. Not a test: it asserts nothing.

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

#include "bench/loopback_vpn_session.h"
#include "bench/process_usage.h"

namespace {

using orvantis::bench::Usage;

constexpr int kIdleSeconds = 60;

// The application's own process and, apart, everything it started (the core).
struct Split {
  Usage application;
  Usage children;
};

Split measure() {
  Split split;
  split.application = orvantis::bench::usageOf(getpid());
  for (const pid_t process : orvantis::bench::processTree(getpid())) {
    if (process == getpid()) continue;
    const Usage child = orvantis::bench::usageOf(process);
    split.children.residentKiB += child.residentKiB;
    split.children.cpuSeconds += child.cpuSeconds;
  }
  return split;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  orvantis::bench::LoopbackVpnSession session;
  if (!session.failure().isEmpty() || !session.connectVerified()) {
    std::fprintf(stderr, "idle_connected_bench: could not connect: %s\n", session.failure().toStdString().c_str());
    return 1;
  }
  const Split before = measure();
  QElapsedTimer clock;
  clock.start();
  QEventLoop idle;
  QTimer::singleShot(kIdleSeconds * 1000, &idle, &QEventLoop::quit);
  idle.exec();
  const double seconds = clock.elapsed() / 1000.0;
  const Split after = measure();
  QCoro::waitFor(session.controller().disconnect());

  std::printf("idle connected %d s (proxy mode): app+plugin RSS %.1f MiB, core RSS %.1f MiB\n", kIdleSeconds,
              after.application.residentKiB / 1024.0, after.children.residentKiB / 1024.0);
  std::printf("idle connected %d s (proxy mode): app+plugin CPU %.2f %%, core CPU %.2f %%\n", kIdleSeconds,
              100.0 * (after.application.cpuSeconds - before.application.cpuSeconds) / seconds,
              100.0 * (after.children.cpuSeconds - before.children.cpuSeconds) / seconds);
  return 0;
}

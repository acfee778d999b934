// Prints what staying connected costs while nothing is sent, over 60 s in
// proxy mode with the real plugin and core and a VLESS server on loopback:
// the CPU share of one core taken by every process of ours (this process
// with the controller and the plugin, the core program, what it runs, and
// every helper started and ended meanwhile), and their resident memory.
// Then the memory of the real program with its window shown. Not a test: it
// asserts nothing.

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "bench/figures.h"
#include "bench/loopback_vpn_session.h"
#include "bench/offscreen_program.h"
#include "bench/process_usage.h"

namespace {

using orvantis::bench::Usage;

constexpr int kIdleSeconds = 60;
constexpr int kSettleMs = 3000;

// This process and everything it started, except the VLESS server: the far
// end, a v2ray this process started directly (our core is the `xray` adapter).
std::vector<pid_t> ourProcesses() {
  std::vector<pid_t> ours;
  for (const pid_t process : orvantis::bench::processTree(getpid())) {
    const bool farEnd = orvantis::bench::parentOf(process) == getpid() &&
                        orvantis::bench::programOf(process) == QStringLiteral("/usr/bin/v2ray");
    if (!farEnd) ours.push_back(process);
  }
  return ours;
}

void waitMs(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The real program's resident memory a few seconds after its first frame; -1 when it showed none.
double windowShownMiB() {
  const QTemporaryDir folder;
  QProcess program;
  orvantis::bench::startOffscreen(program, QStringLiteral(ORVANTIS_PROGRAM), folder);
  if (orvantis::bench::waitForFirstFrame(program) < 0) {
    orvantis::bench::endProgram(program);
    return -1;
  }
  waitMs(kSettleMs);
  const Usage usage = orvantis::bench::usageOf(orvantis::bench::processTree(static_cast<pid_t>(program.processId())));
  orvantis::bench::endProgram(program);
  return usage.residentKiB / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  orvantis::bench::LoopbackVpnSession session;
  if (!session.failure().isEmpty() || !session.connectVerified()) {
    std::fprintf(stderr, "idle_connected_bench: could not connect: %s\n", session.failure().toStdString().c_str());
    return 1;
  }
  waitMs(kSettleMs);
  const Usage before = orvantis::bench::usageOf(ourProcesses());
  QElapsedTimer clock;
  clock.start();
  waitMs(kIdleSeconds * 1000);
  const double seconds = clock.elapsed() / 1000.0;
  const std::vector<pid_t> processes = ourProcesses();
  const Usage after = orvantis::bench::usageOf(processes);
  QCoro::waitFor(session.controller().disconnect());

  std::printf("idle connected %d s (proxy mode): %zu processes of ours, RSS %.1f MiB together\n", kIdleSeconds,
              processes.size(), after.residentKiB / 1024.0);
  orvantis::bench::printAgainstLimit("idle connected, CPU of every process of ours (% of one core)",
                                     100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds, "%", 1.0);
  const double shown = windowShownMiB();
  if (shown < 0) {
    std::fprintf(stderr, "idle_connected_bench: the program showed no window\n");
    return 1;
  }
  orvantis::bench::printAgainstLimit("program with its window shown, app+plugin RSS", shown, "MiB", 60.0);
  return 0;
}

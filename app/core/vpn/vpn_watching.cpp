// The watching of a verified session: a sample through the tunnel every 30
// seconds feeds the silence counter and the spike reports, every fourth one
// also a UDP flow check; the session's summary when it ends.

#include "app/core/probes/flow_probe.h"
#include "app/core/vpn/network_medium.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::vpn {
namespace {

using namespace std::chrono_literals;

constexpr auto kSampleLimit = 10000ms;
constexpr int kMaxSpikeReports = 6;
constexpr int kFlowEvery = 4;

}  // namespace

// Resets the per-session state and binds a new session number into the timer callback. A sample
// still waiting from an earlier session carries the old number, so it neither passes as current
// nor clears the new session's sampling mark.
void VpnController::startWatching() {
  watching_ = true;
  watched_ = connectedServer_ ? describeLink(QString::fromStdString(connectedServer_->url)) : std::nullopt;
  samples_ = {};
  spikeReports_ = 0;
  sampleCount_ = 0;
  sessionStart_.start();
  watchTimer_.stop();
  // Removes the previous session's callback, which would otherwise run beside the new one on every
  // tick.
  QObject::disconnect(&watchTimer_, nullptr, this, nullptr);
  const int session = sessionGuard_.begin();
  QObject::connect(&watchTimer_, &QTimer::timeout, this, [this, session] { sample(session); });
  watchTimer_.start(timings_.watchInterval);
}

// A tick can arrive while an earlier sample still waits; the guard refuses it. Once admitted, each
// exit goes through finish(), since a mark left behind would block the rest of the session.
QCoro::Task<> VpnController::sample(int session) {
  if (snapshot_.state != VpnState::on || !sessionGuard_.tryStartSample(session)) co_return;
  const std::shared_ptr<recovery::Latch> disposal = disposal_;
  // The latch is tested first: once it has fired, the controller's members must not be touched.
  const auto current = [this, disposal, session] {
    return !disposal->fired() && sessionGuard_.session() == session && snapshot_.state == VpnState::on;
  };
  const auto finish = [this, disposal, session] {
    if (!disposal->fired()) sessionGuard_.finishSample(session);
  };
  if (!watched_) {
    finish();
    co_return;
  }
  // A copy, because finishWatching can empty watched_ during a wait.
  const WatchedServer server = *watched_;
  // Raised before the test, so samples 4, 8 and 12 begin with a flow check.
  if (++sampleCount_ % kFlowEvery == 0) {
    co_await measureFlow(server);
    if (!current()) {
      finish();
      co_return;
    }
  }
  const TunnelProbeResult result = co_await tunnelProbe_(kSampleLimit);
  if (!current()) {
    finish();
    co_return;
  }
  if (!isUsableDelay(result.delayMs)) {
    reportOne(server, false, QStringLiteral("stall"), std::nullopt,
              result.error.isEmpty() ? std::nullopt : std::optional<QString>(result.error));
    addPathStability(server.node, server.protocol, {.stalls = 1});
    noteSample(false);
    // The flag allows one recovery at a time; this sample does not wait for it to end.
    if (silence_.stalled() && autoReconnectOn() && !stallRecoveryInFlight_) {
      stallRecoveryInFlight_ = true;
      // The arguments are parameters because those live in the coroutine frame, while captures
      // would die with this lambda object.
      auto run = [](VpnController* self, std::shared_ptr<recovery::Latch> disposal) -> QCoro::Task<> {
        co_await self->recoverAfterStall();
        if (!disposal->fired()) self->stallRecoveryInFlight_ = false;
      };
      run(this, disposal);
    }
  } else {
    noteSample(true);
    // Judged before the delay joins the samples, so it is not compared with itself.
    if (spikeReports_ < kMaxSpikeReports && samples_.isSpike(result.delayMs)) {
      ++spikeReports_;
      reportOne(server, true, QStringLiteral("spike"), result.delayMs);
    }
    samples_.add(result.delayMs);
  }
  finish();
}

// Publishes only when the result flips the stalled state, so a run of equal results causes no new
// snapshots.
void VpnController::noteSample(bool answered) {
  const bool stalledBefore = silence_.stalled();
  silence_.record(answered);
  if (silence_.stalled() == stalledBefore) return;
  VpnSnapshot next = snapshot_;
  next.trafficStalled = silence_.stalled();
  next.stopPending = false;
  publish(next);
}

QCoro::Task<> VpnController::measureFlow(WatchedServer server) {
  if (!networkIsWifiOrEthernet()) co_return;
  if (!flowProbe_) {
    // Lowered and deleted later: a burst may still be waiting on it.
    flowProbe_ = std::shared_ptr<probes::FlowProbe>(new probes::FlowProbe(), [](probes::FlowProbe* probe) {
      probe->close();
      probe->deleteLater();
    });
  }
  // Keeps the probe alive across the waits below, as finishWatching may drop the member meanwhile.
  const std::shared_ptr<probes::FlowProbe> probe = flowProbe_;
  const std::shared_ptr<recovery::Latch> disposal = disposal_;
  if (!probe->up() && !co_await probe->open(static_cast<quint16>(effectiveSocksPort()))) co_return;
  const probes::FlowSample burst = co_await probe->burst();
  if (disposal->fired() || burst.empty()) co_return;
  if (const std::optional<int> middle = burst.median()) {
    reportOne(server, true, QStringLiteral("flow"), *middle);
    reportOne(server, true, QStringLiteral("flow_max"), burst.worst());
  }
  if (burst.lost > 0) reportOne(server, false, QStringLiteral("flow_lost"), std::nullopt, QStringLiteral("timeout"));
}

// A second call returns at once. The session's data moves into locals before anything is reported.
// A drop without a summary gives one "drop" measurement and counts 0 sessions and 1 drop.
void VpnController::finishWatching(bool dropped) {
  if (!watching_) return;
  watching_ = false;
  // Raises the session number, so a sample waiting on its tunnel probe finds itself outdated and
  // reports nothing.
  sessionGuard_.end(sessionGuard_.session());
  watchTimer_.stop();
  const std::shared_ptr<probes::FlowProbe> flow = std::exchange(flowProbe_, nullptr);
  const std::optional<WatchedServer> server = std::exchange(watched_, std::nullopt);
  const probes::SessionSamples samples = std::exchange(samples_, {});
  if (flow) flow->close();
  if (!server) return;

  std::vector<probes::Measurement> measurements;
  const auto add = [&](const QString& probe, bool ok, std::optional<int> delay, std::optional<QString> error) {
    measurements.push_back({server->node, server->protocol, probe, ok, delay, std::move(error)});
  };
  if (dropped) add(QStringLiteral("drop"), false, std::nullopt, QStringLiteral("связь оборвалась сама"));
  const std::optional<probes::SessionSummary> summary = samples.summary();
  if (summary) {
    add(QStringLiteral("session"), true, summary->median, std::nullopt);
    add(QStringLiteral("session_max"), true, summary->worst, std::nullopt);
    add(QStringLiteral("session_jitter"), true, summary->jitter, std::nullopt);
  }
  addPathStability(server->node, server->protocol, {.sessions = summary ? 1 : 0, .drops = dropped ? 1 : 0});
  if (!measurements.empty()) report(std::move(measurements));
}

// The epoch and selection are noted before the stop and compared after it: if either changed
// during the wait, or the stop left an error, no recovery starts.
QCoro::Task<> VpnController::recoverAfterStall() {
  if (snapshot_.state != VpnState::on || !nativeConnected_ || stopRequested_) co_return;
  const int epoch = recoveryEpoch_;
  const int selection = selectionGeneration_;
  const std::shared_ptr<recovery::Latch> disposal = disposal_;
  co_await stopConnection();
  if (disposal->fired()) co_return;
  if (epoch == recoveryEpoch_ && selection == selectionGeneration_ && snapshot_.state == VpnState::off &&
      !snapshot_.error) {
    startRecoveryAfterDrop();
  }
}

}  // namespace orvantis::vpn

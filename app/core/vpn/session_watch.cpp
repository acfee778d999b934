/*
 * Follows one verified session at a time with two timers, one for samples and one for the node's
 * report. start takes a session number from guard_ and binds it to both timers; after each wait
 * the coroutines compare it again, so a result that arrives for an ended session is dropped.
 * Samples feed the silence counter, the spike reports and samples_, which finish turns into the
 * closing summary. The silence count is not touched by start or finish: it changes with samples
 * and through resetSilence.
 */
#include "app/core/vpn/session_watch.h"

#include "app/core/probes/flow_probe.h"
#include "app/core/probes/probe_result.h"
#include "app/core/vpn/measurement_service.h"
#include "app/core/vpn/network_medium.h"

namespace orvantis::vpn {
namespace {

using namespace std::chrono_literals;

// Well below the default 30-second sample interval, so a probe that keeps to it ends before the
// next tick.
constexpr auto kSampleLimit = 10000ms;
constexpr int kMaxSpikeReports = 6;
// With the default interval the flow check comes with samples 4, 8, 12 and so on, about every two
// minutes.
constexpr int kFlowEvery = 4;

}  // namespace

SessionWatch::SessionWatch(MeasurementService& measurements, SessionWatchHost host, SessionWatchTimings timings)
    : measurements_(measurements), host_(std::move(host)), timings_(timings) {}

SessionWatch::~SessionWatch() {
  work_.end();
  timer_.stop();
  reportTimer_.stop();
  if (flowProbe_) flowProbe_->close();
}

void SessionWatch::start(std::optional<WatchedServer> server) {
  watching_ = true;
  watched_ = std::move(server);
  samples_ = {};
  spikeReports_ = 0;
  sampleCount_ = 0;
  sessionStart_.start();
  timer_.stop();
  // start may be called again, and the old connection would otherwise keep firing with the earlier
  // session number beside the new one.
  QObject::disconnect(&timer_, nullptr, this, nullptr);
  const int session = guard_.begin();
  QObject::connect(&timer_, &QTimer::timeout, this, [this, session] { sample(session); });
  timer_.start(timings_.sample);
  reportTimer_.stop();
  QObject::disconnect(&reportTimer_, nullptr, this, nullptr);
  QObject::connect(&reportTimer_, &QTimer::timeout, this, [this, session] {
    // The first tick comes after firstReport and switches to the longer interval, which restarts
    // the timer: with the defaults, reports fall at 5, 305 and 605 seconds.
    reportTimer_.setInterval(timings_.report);
    reportNode(session);
  });
  reportTimer_.start(timings_.firstReport);
}

QCoro::Task<> SessionWatch::reportNode(int session) {
  if (!watched_ || !host_.connectionOn()) co_return;
  // Copied because finish empties watched_, which can happen while the probe is awaited. This
  // report does not claim the guard, so it may overlap a sample.
  const WatchedServer server = *watched_;
  const std::shared_ptr<Latch> disposal = work_.disposal();
  const TunnelProbeResult result = co_await host_.probe(kSampleLimit);
  if (disposal->fired() || guard_.session() != session || !host_.connectionOn()) co_return;
  const bool ok = probes::isUsableDelay(result.probe.delayMs);
  measurements_.reportOne(server, ok, QStringLiteral("node"), result.probe.delayMs,
                          result.probe.failure ? std::optional(failureText(result.probe)) : std::nullopt);
}

// The clock runs on through finish, so the length is counted up to this call. Taking it
// invalidates the clock, and a second call gets none until the next start.
std::optional<std::chrono::microseconds> SessionWatch::takeSessionLength() {
  if (!sessionStart_.isValid()) return std::nullopt;
  const auto length = std::chrono::microseconds(sessionStart_.nsecsElapsed() / 1000);
  sessionStart_.invalidate();
  return length;
}

QCoro::Task<> SessionWatch::sample(int session) {
  // A tick the guard refuses is skipped, not queued, and does not advance sampleCount_. Once the
  // guard is claimed, every way out below has to go through finishSample.
  if (!host_.connectionOn() || !guard_.tryStartSample(session)) co_return;
  const std::shared_ptr<Latch> disposal = work_.disposal();
  const auto current = [this, disposal, session] {
    // The latch is tested first because it is held by the lambda itself: once it has fired, `this`
    // may be gone and the members must not be read.
    return !disposal->fired() && guard_.session() == session && host_.connectionOn();
  };
  const auto finishSample = [this, disposal, session] {
    if (!disposal->fired()) guard_.finishSample(session);
  };
  if (!watched_) {
    finishSample();
    co_return;
  }
  const WatchedServer server = *watched_;
  if (++sampleCount_ % kFlowEvery == 0) {
    co_await measureFlow(server);
    // The flow check can take a while, so the session is checked again before a probe is spent on
    // it.
    if (!current()) {
      finishSample();
      co_return;
    }
  }
  const TunnelProbeResult result = co_await host_.probe(kSampleLimit);
  if (!current()) {
    finishSample();
    co_return;
  }
  if (!probes::isUsableDelay(result.probe.delayMs)) {
    measurements_.reportOne(server, false, QStringLiteral("stall"), std::nullopt,
                            result.probe.failure ? std::optional(failureText(result.probe)) : std::nullopt);
    measurements_.addPathStability(server, {.stalls = 1});
    noteSample(false);
    // Sent for the third silent sample in a row and again for each further one, whereas
    // stalledChanged is sent only when the state flips.
    if (silence_.stalled()) emit silentWhileStalled();
  } else {
    noteSample(true);
    // Judged before the delay is added, so a spike is compared with earlier samples only. Past the
    // cap spikes go unreported but still enter the summary.
    if (spikeReports_ < kMaxSpikeReports && samples_.isSpike(result.probe.delayMs)) {
      ++spikeReports_;
      measurements_.reportOne(server, true, QStringLiteral("spike"), result.probe.delayMs);
    }
    samples_.add(result.probe.delayMs);
  }
  finishSample();
}

void SessionWatch::noteSample(bool answered) {
  const bool stalledBefore = silence_.stalled();
  silence_.record(answered);
  if (silence_.stalled() != stalledBefore) emit stalledChanged(silence_.stalled());
}

QCoro::Task<> SessionWatch::measureFlow(WatchedServer server) {
  if (!networkIsWifiOrEthernet()) co_return;
  if (!flowProbe_) {
    // Closed and deleted later: a burst may still be waiting on it.
    flowProbe_ = std::shared_ptr<probes::FlowProbe>(new probes::FlowProbe(), [](probes::FlowProbe* probe) {
      probe->close();
      probe->deleteLater();
    });
  }
  // This copy keeps the probe alive through the waits below, even if finish takes flowProbe_ away
  // meanwhile.
  const std::shared_ptr<probes::FlowProbe> probe = flowProbe_;
  const std::shared_ptr<Latch> disposal = work_.disposal();
  if (!probe->up() && !co_await probe->open(static_cast<quint16>(host_.socksPort()))) co_return;
  const probes::FlowSample burst = co_await probe->burst();
  if (disposal->fired() || burst.empty()) co_return;
  if (const std::optional<int> middle = burst.median()) {
    measurements_.reportOne(server, true, QStringLiteral("flow"), *middle);
    measurements_.reportOne(server, true, QStringLiteral("flow_max"), burst.worst());
  }
  // One report however many packets were lost. A burst without a median yields this one alone.
  if (burst.lost > 0) {
    measurements_.reportOne(server, false, QStringLiteral("flow_lost"), std::nullopt, QStringLiteral("timeout"));
  }
}

void SessionWatch::finish(bool dropped) {
  // Makes a second call harmless: the summary and the drop are counted once per session.
  if (!watching_) return;
  watching_ = false;
  guard_.end(guard_.session());
  timer_.stop();
  reportTimer_.stop();
  // The session's data is moved out before anything is reported, so the members are already empty
  // for the next start.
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
  // A session without a summary counts as 0 sessions, yet its drop still counts: dropped before
  // the first answered sample gives sessions 0, drops 1.
  measurements_.addPathStability(*server, {.sessions = summary ? 1 : 0, .drops = dropped ? 1 : 0});
  if (!measurements.empty()) measurements_.report(std::move(measurements));
}

}  // namespace orvantis::vpn

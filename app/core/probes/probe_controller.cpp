#include "app/core/probes/probe_controller.h"

#include <map>
#include <set>

#include "app/core/foundation/async_helpers.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/probes/probe_result.h"
#include "app/core/probes/probe_subject.h"
#include "app/core/probes/quick_candidates.h"

namespace orvantis::probes {
namespace {

// Holds a copy of the option, so a candidate stays valid across co_await even if the subject's
// groups change.
struct Candidate {
  QString group;
  catalogue::ServerOption option;
};

std::vector<Candidate> candidatesOf(const std::vector<catalogue::ServerGroup>& groups) {
  std::vector<Candidate> candidates;
  for (const catalogue::ServerGroup& group : groups) {
    for (const catalogue::ServerOption& option : group.options()) candidates.push_back({group.name(), option});
  }
  return candidates;
}

}  // namespace

ProbeController::ProbeController(std::function<bool()> autoServerOn, MeasurementTelemetry& telemetry,
                                 ProbeTimings timings)
    : autoServerOn_(std::move(autoServerOn)), telemetry_(telemetry), timings_(timings) {}

// An equal state emits nothing, so callers may publish without comparing first.
void ProbeController::publish(ProbeState state) {
  if (state == state_) return;
  state_ = std::move(state);
  emit changed();
}

QCoro::Task<> ProbeController::runForConnect() {
  if (subject_ == nullptr || state_.running || subject_->connectionOn()) co_return;
  const int ticket = gate_.begin();
  // If the selection changes while servers are being measured, this number no longer matches and
  // the run ends without choosing.
  const int seenSelection = subject_->selectionGeneration();
  const std::vector<Candidate> all = candidatesOf(subject_->groups());
  std::optional<Candidate> current;
  // A selected link that is not in the catalogue leaves current empty.
  if (const std::optional<QString> selected = subject_->selectedLink()) {
    for (const Candidate& candidate : all) {
      if (candidate.option.id() == *selected) current = candidate;
    }
  }
  const std::vector<Candidate> quick = quickProbeCandidates(
      all, current, [](const Candidate& c) { return c.group; }, [](const Candidate& c) { return c.option.id(); });

  ProbeState running = state_;
  running.delays.clear();
  running.running = true;
  running.incomplete = false;
  publish(running);
  // owns comes first because it also checks that subject_ is still bound before it is used.
  const auto stillOurs = [&] { return owns(ticket) && subject_->selectionGeneration() == seenSelection; };
  try {
    for (const Candidate& candidate : quick) {
      if (!stillOurs()) break;
      const int delay = co_await subject_->measureDelay(QString::fromStdString(candidate.option.link().config));
      // Checked again after the wait: a delay measured for a run that has been replaced must not
      // enter the new run's state.
      if (!stillOurs()) break;
      ProbeState measured = state_;
      // Failed delays are published too, then the loop moves on to the next candidate.
      measured.put(candidate.option.id(), delay);
      publish(measured);
      if (isUsableDelay(delay)) {
        subject_->selectAutomatically(candidate.option.id(), seenSelection);
        break;
      }
    }
  } catch (...) {
    // Without ownership the running flag belongs to a newer run and must be left alone. The error
    // reaches the caller either way.
    if (owns(ticket)) {
      ProbeState stopped = state_;
      stopped.running = false;
      publish(stopped);
    }
    throw;
  }
  if (owns(ticket)) {
    ProbeState stopped = state_;
    stopped.running = false;
    publish(stopped);
  }
}

// True says that the run ended in time, not that a server answered: a run that returns at once,
// for example while connected, gives true as well.
QCoro::Task<bool> ProbeController::runBoundedPreconnectProbe() {
  return probes::runBoundedPreconnectProbe([this] { cancel(); }, [this] { return runForConnect(); },
                                           timings_.preconnectLimit);
}

QCoro::Task<> ProbeController::runAll() {
  if (subject_ == nullptr || state_.running) co_return;
  if (subject_->connectionOn()) {
    publish(ProbeState{.delays = {}, .running = false, .skippedWhileConnected = true, .incomplete = false});
    co_return;
  }
  const int ticket = gate_.begin();
  publish(ProbeState{.delays = {}, .running = true, .skippedWhileConnected = false, .incomplete = false});
  const int seenSelection = subject_->selectionGeneration();
  // Ids still to be reported. Once the set is empty the state stops running, although the layers
  // and the baseline may not be in yet. It is shared with the callback, which may outlive this
  // coroutine's frame.
  auto pending = std::make_shared<std::set<QString>>();
  for (const Candidate& candidate : candidatesOf(subject_->groups())) pending->insert(candidate.option.id());

  // Started now, awaited after the servers: both run side by side.
  QCoro::Task<std::vector<Measurement>> layers = subject_->probeAllLayers();
  ProbeAllOptions options{
      .shouldContinue = [this, ticket] { return owns(ticket); },
      .onEach =
          [this, ticket, pending](const QString& url, int delay) {
            if (!owns(ticket)) return;
            ProbeState measured = state_;
            measured.put(url, delay);
            pending->erase(url);
            if (pending->empty()) measured.running = false;
            publish(measured);
          },
  };
  QCoro::Task<Bounded<std::vector<ServerDelay>>> sweep =
      withTimeout(subject_->probeAll(std::move(options)), timings_.manualProbeDeadline);
  const Bounded<std::vector<ServerDelay>> servers = co_await std::move(sweep);
  if (servers.timedOut) {
    // The incomplete mark goes out before cancel, which gives up the ticket. cancel then copies
    // the current state and clears only running, so the mark and the delays so far survive.
    if (owns(ticket)) {
      ProbeState partial = state_;
      partial.incomplete = true;
      publish(partial);
      cancel();
    }
    co_return;
  }
  if (!owns(ticket)) co_return;
  // Shown as finished before the layers are awaited. A new run can therefore start during the
  // steps below, and the ownership checks then drop this report.
  ProbeState finished = state_;
  finished.running = false;
  publish(finished);

  const std::vector<Measurement> layerMeasurements = co_await std::move(layers);
  if (!owns(ticket)) co_return;
  const Measurement baseline = co_await subject_->measureBaseline();
  if (!owns(ticket)) co_return;
  // Baseline first, then the layers, then the servers, both in catalogue order.
  std::vector<Measurement> report{baseline};
  report.insert(report.end(), layerMeasurements.begin(), layerMeasurements.end());
  if (servers.value) {
    for (const ServerDelay& server : *servers.value) report.push_back(server.measurement);
  }
  subject_->report(std::move(report));

  if (autoServerOn_() && owns(ticket)) chooseBest(seenSelection);
}

void ProbeController::chooseBest(int seenSelectionGeneration) {
  std::map<QString, QString> pathKeys;
  for (const catalogue::ServerGroup& group : subject_->groups()) {
    for (const catalogue::ServerOption& option : group.options()) pathKeys.emplace(option.id(), subject_->pathKeyOf(option));
  }
  const StabilityView stability(subject_->localStability(), telemetry_.remoteStability());
  const std::optional<QString> best = pickBestServer(
      [&](const QString& link) {
        const auto found = pathKeys.find(link);
        return found == pathKeys.end() ? QString() : found->second;
      },
      stability, state_.delays);
  if (best) subject_->selectAutomatically(*best, seenSelectionGeneration);
}

void ProbeController::cancel() {
  // The gate is cancelled even when running is already false, which also stops a runAll that is
  // still waiting for its layers or baseline.
  gate_.cancel();
  if (!state_.running) return;
  ProbeState stopped = state_;
  stopped.running = false;
  publish(stopped);
}

// The time-out is handled before the error: at the limit the caller gets false, and cancel is what
// tells the run to stop. With ProbeController::cancel, runForConnect notices at its next ownership
// check, after the measurement in hand returns.
QCoro::Task<bool> runBoundedPreconnectProbe(std::function<void()> cancel, std::function<QCoro::Task<>()> run,
                                            std::chrono::milliseconds limit) {
  QCoro::Task<Bounded<void>> bounded = withTimeout(run(), limit);
  const Bounded<void> outcome = co_await std::move(bounded);
  if (outcome.timedOut) {
    cancel();
    co_return false;
  }
  if (outcome.error) std::rethrow_exception(outcome.error);
  co_return true;
}

}  // namespace orvantis::probes

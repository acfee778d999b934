#pragma once
// The measurement runs the person sees: the quick probe before a connect,
// which selects the first of at most three servers that answers, and the
// manual run over every server, which reports everything and, with
// automatic choice on, selects the fastest server that does not often go
// silent. At most one run owns the published state; a newer run or a cancel
// takes it over and the older one stops at its next check.

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>

#include "app/core/probes/probe_state.h"

namespace orvantis::probes {

class MeasurementTelemetry;
class ProbeSubject;

inline constexpr std::chrono::milliseconds kManualProbeDeadline{120000};
inline constexpr std::chrono::milliseconds kPreconnectProbeLimit{12000};

struct ProbeTimings {
  std::chrono::milliseconds manualProbeDeadline = kManualProbeDeadline;
  std::chrono::milliseconds preconnectLimit = kPreconnectProbeLimit;
};

class ProbeController : public QObject {
  Q_OBJECT

 public:
  // `autoServerOn` tells whether automatic server choice is on.
  ProbeController(std::function<bool()> autoServerOn, MeasurementTelemetry& telemetry, ProbeTimings timings = {});

  // The connection controller binds itself once made, and unbinds when it goes.
  void bind(ProbeSubject* subject) { subject_ = subject; }

  const ProbeState& state() const { return state_; }

  // The quick pre-connect probe: the current server first, then one of
  // another group, then the next in order; the first that answers is selected.
  QCoro::Task<> runForConnect();
  // runForConnect within the pre-connect limit: true when it finished, false
  // when it was cancelled at the limit. Its other errors reach the caller.
  QCoro::Task<bool> runBoundedPreconnectProbe();
  // Every server and its network layers, the direct path, all reported; the
  // automatic choice after. Nothing is measured while connected.
  QCoro::Task<> runAll();
  void cancel();

 signals:
  void changed();

 private:
  bool owns(int ticket) const { return subject_ != nullptr && gate_.owns(ticket); }
  void publish(ProbeState state);
  void chooseBest(int seenSelectionGeneration);

  std::function<bool()> autoServerOn_;
  MeasurementTelemetry& telemetry_;
  ProbeTimings timings_;
  ProbeSubject* subject_ = nullptr;
  ProbeRunGate gate_;
  ProbeState state_;
};

// Runs `run` for at most `limit`: true when it finished; at the limit
// `cancel` is called and the answer is false. Other errors propagate.
QCoro::Task<bool> runBoundedPreconnectProbe(std::function<void()> cancel, std::function<QCoro::Task<>()> run,
                                            std::chrono::milliseconds limit = kPreconnectProbeLimit);

}  // namespace orvantis::probes

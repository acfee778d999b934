#pragma once
// Verification that traffic really passes a new tunnel: the gate that ties
// probe results to one native session, the watchdog that gives up on a
// session whose probe never passed, and the bounded, backing-off probe run.

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

#include "app/core/probes/probe_result.h"

namespace orvantis::vpn {

class TunnelHealthGate {
 public:
  int ticket() const { return ticket_; }
  bool nativeConnected() const { return nativeConnected_; }
  bool verified() const { return verified_; }

  // A new session: every earlier result is void.
  int begin();
  void markNativeConnected(int ticket);
  bool tryBeginVerify(int ticket);
  // Stores the result for a current, native-connected ticket and returns it; false otherwise.
  bool verify(int ticket, bool result);
  void endVerify(int ticket);

 private:
  int ticket_ = 0;
  bool nativeConnected_ = false;
  bool verified_ = false;
  std::optional<int> verifying_;
};

class TunnelVerificationWatchdog : public QObject {
  Q_OBJECT

 public:
  TunnelVerificationWatchdog();
  void arm(int ticket, std::function<void(int)> action, std::chrono::milliseconds duration);
  void cancel();

 private:
  QTimer timer_;
  std::optional<int> ticket_;
  std::function<void(int)> action_;
};

struct TunnelProbeResult {
  probes::ProbeResult probe;
  bool stale = false;     // the connection moved on while it ran
  bool verified = false;  // the gate took it as the tunnel's proof
};

// One probe through the tunnel, limited to the time given.
using TunnelProbe = std::function<QCoro::Task<TunnelProbeResult>(std::chrono::milliseconds limit)>;

inline constexpr std::chrono::milliseconds kTunnelProbeBudget{9000};
inline constexpr std::chrono::milliseconds kTunnelWatchdog{12000};

using probes::isUsableDelay;

// Up to six probes within `budget`, backing off from 150 ms up to 2 s; the
// first usable delay wins, a probe that hits its limit ends the run.
QCoro::Task<TunnelProbeResult> retryTunnelProbe(TunnelProbe probe, std::chrono::milliseconds budget);

// Runs the probe for `ticket` and stores the outcome in the gate when the
// ticket is still current and `alive` still holds; stale otherwise.
QCoro::Task<TunnelProbeResult> verifyTunnelHealth(TunnelHealthGate& gate, int ticket, TunnelProbe probe,
                                                  std::function<bool()> alive,
                                                  std::chrono::milliseconds budget = kTunnelProbeBudget);

}  // namespace orvantis::vpn

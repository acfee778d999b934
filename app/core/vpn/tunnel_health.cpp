/*
 * Decides whether a tunnel that came up really carries traffic. TunnelHealthGate hands out a
 * ticket per connection and ignores calls made with an older one, so a late answer cannot mark a
 * newer connection verified. verifyTunnelHealth claims the gate, probes through retryTunnelProbe
 * and records the outcome if the ticket still holds. The watchdog separately runs an action when
 * its time passes without a cancel.
 */
#include "app/core/vpn/tunnel_health.h"

#include <QCoroTimer>
#include <QElapsedTimer>

#include <algorithm>

#include "app/core/foundation/async_helpers.h"

namespace orvantis::vpn {

using namespace std::chrono_literals;

// Also drops a check in progress: if ticket 4 is being verified and begin returns 5, verify(4)
// gives false and endVerify(4) cannot release a claim made by 5.
int TunnelHealthGate::begin() {
  ++ticket_;
  nativeConnected_ = false;
  verified_ = false;
  verifying_.reset();
  return ticket_;
}

void TunnelHealthGate::markNativeConnected(int ticket) {
  if (ticket != ticket_) return;
  nativeConnected_ = true;
  verified_ = false;
}

bool TunnelHealthGate::tryBeginVerify(int ticket) {
  if (ticket != ticket_ || verifying_) return false;
  verifying_ = ticket;
  return true;
}

// False can mean a failed probe, an old ticket or a native side not yet connected; a failed probe
// also withdraws an earlier verification.
bool TunnelHealthGate::verify(int ticket, bool result) {
  if (ticket != ticket_ || !nativeConnected_) return false;
  verified_ = result;
  return result;
}

void TunnelHealthGate::endVerify(int ticket) {
  if (verifying_ == ticket) verifying_.reset();
}

TunnelVerificationWatchdog::TunnelVerificationWatchdog() {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (!ticket_) return;
    const int ticket = *ticket_;
    // Ticket and action are taken out before the call, so the action may arm or cancel this
    // watchdog without destroying the function that is running.
    ticket_.reset();
    if (auto action = std::move(action_)) action(ticket);
  });
}

void TunnelVerificationWatchdog::arm(int ticket, std::function<void(int)> action,
                                     std::chrono::milliseconds duration) {
  ticket_ = ticket;
  action_ = std::move(action);
  timer_.start(duration);
}

void TunnelVerificationWatchdog::cancel() {
  timer_.stop();
  ticket_.reset();
  action_ = nullptr;
}

// Up to six attempts, with pauses of 150, 300, 600, 1200 and 2000 ms between them, each cut to
// what is left of the budget. A budget of zero returns probeUnavailable without probing.
QCoro::Task<TunnelProbeResult> retryTunnelProbe(TunnelProbe probe, std::chrono::milliseconds budget) {
  TunnelProbeResult last{.probe = probes::ProbeResult::failed(probes::ProbeFailure::probeUnavailable)};
  QElapsedTimer clock;
  clock.start();
  auto remaining = [&] { return std::max(0ms, budget - std::chrono::milliseconds(clock.elapsed())); };
  std::chrono::milliseconds backOff = 150ms;
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (attempt > 0) {
      const auto pause = std::min(backOff, remaining());
      if (pause > 0ms) co_await QCoro::sleepFor(pause);
    }
    const auto limit = remaining();
    if (limit <= 0ms) break;
    // An attempt may use all the remaining time, so a timeout here means the budget is spent and
    // no retry follows.
    const Bounded<TunnelProbeResult> outcome = co_await withTimeout(probe(limit), limit);
    if (outcome.timedOut)
      co_return TunnelProbeResult{.probe = probes::ProbeResult::failed(probes::ProbeFailure::timeout)};
    if (outcome.value) {
      if (isUsableDelay(outcome.value->probe.delayMs)) co_return *outcome.value;
      // Remembers the latest unusable answer for the final return; an attempt that ended in an
      // error leaves the previous one.
      last = *outcome.value;
    }
    backOff = std::min(backOff * 2, std::chrono::milliseconds(2000));
  }
  co_return last;
}

QCoro::Task<TunnelProbeResult> verifyTunnelHealth(TunnelHealthGate& gate, int ticket, TunnelProbe probe,
                                                  std::function<bool()> alive,
                                                  std::chrono::milliseconds budget) {
  // Returns without endVerify, because the claim belongs to the check already running.
  if (!gate.tryBeginVerify(ticket)) co_return TunnelProbeResult{.stale = true};
  TunnelProbeResult result = co_await retryTunnelProbe(std::move(probe), budget);
  // Asked again after the probing, since the connection may have been replaced or stopped
  // meanwhile; the result is then stale, whatever the probe measured.
  if (gate.ticket() == ticket && alive()) {
    result.verified = gate.verify(ticket, isUsableDelay(result.probe.delayMs));
  } else {
    result.stale = true;
    result.verified = false;
  }
  gate.endVerify(ticket);
  co_return result;
}

}  // namespace orvantis::vpn

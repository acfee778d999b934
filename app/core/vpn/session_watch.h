#pragma once
// The watching of a verified session: a sample through the tunnel every 30
// seconds feeds the silence counter and the spike reports, every fourth one
// also a UDP flow check; the node's own measurement 5 seconds in and every 5
// minutes after; the session's summary and its path stability when it ends.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/probes/session_samples.h"
#include "app/core/vpn/detached_work.h"
#include "app/core/vpn/silence_counter.h"
#include "app/core/vpn/tunnel_health.h"
#include "app/core/vpn/vpn_session_guard.h"
#include "app/core/vpn/watched_server.h"

namespace orvantis::probes {
class FlowProbe;
}

namespace orvantis::vpn {

class MeasurementService;

// What a watched session needs from the connection.
struct SessionWatchHost {
  // Samples are taken only while this holds.
  std::function<bool()> connectionOn;
  std::function<int()> socksPort;
  // One probe through the tunnel.
  TunnelProbe probe;
};

struct SessionWatchTimings {
  std::chrono::milliseconds sample{30000};
  std::chrono::milliseconds firstReport{5000};
  std::chrono::milliseconds report{300000};
};

class SessionWatch : public QObject {
  Q_OBJECT

 public:
  SessionWatch(MeasurementService& measurements, SessionWatchHost host, SessionWatchTimings timings);
  ~SessionWatch() override;

  // Watches a session on `server` (none: samples are not taken).
  void start(std::optional<WatchedServer> server);
  // Reports the session's summary; a dropped one also counts as a drop.
  void finish(bool dropped);
  bool watching() const { return watching_; }

  bool stalled() const { return silence_.stalled(); }
  void resetSilence() { silence_.reset(); }
  // How long the last watched session lasted, once; none when it was taken already.
  std::optional<std::chrono::microseconds> takeSessionLength();

 signals:
  void stalledChanged(bool stalled);
  // A sample went unanswered while the traffic counts as stalled.
  void silentWhileStalled();

 private:
  QCoro::Task<> sample(int session);
  void noteSample(bool answered);
  QCoro::Task<> measureFlow(WatchedServer server);
  QCoro::Task<> reportNode(int session);

  MeasurementService& measurements_;
  SessionWatchHost host_;
  SessionWatchTimings timings_;
  bool watching_ = false;
  std::optional<WatchedServer> watched_;
  probes::SessionSamples samples_;
  int spikeReports_ = 0;
  int sampleCount_ = 0;
  QElapsedTimer sessionStart_;  // invalid when no session start is known
  QTimer timer_;
  QTimer reportTimer_;
  std::shared_ptr<probes::FlowProbe> flowProbe_;
  VpnSessionGuard guard_;
  SilenceCounter silence_;
  DetachedWork work_;
};

}  // namespace orvantis::vpn

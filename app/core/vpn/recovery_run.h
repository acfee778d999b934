#pragma once
// Recovery after a drop: servers are probed one at a time and the first that
// answers is connected, within three attempts after growing pauses and one
// deadline for the whole cycle; a cooldown may start one more cycle. Every
// user action moves the epoch on, and a run of an older epoch only winds down.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/core/foundation/latch.h"
#include "app/core/recovery/recovery_route.h"
#include "app/core/recovery/switch_attempts.h"
#include "app/core/vpn/detached_work.h"
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis::vpn {

// A server recovery may switch to: its link, configuration and how often its path stalls.
struct RecoveryCandidate {
  QString link;
  QString config;
  double stallRatio = 0;
};

// What recovery reads and drives of the connection.
class RecoveryHost {
 public:
  virtual ~RecoveryHost() = default;

  virtual bool autoReconnectOn() const = 0;
  virtual const VpnSnapshot& snapshot() const = 0;
  virtual void publish(VpnSnapshot snapshot) = 0;
  virtual int selectionGeneration() const = 0;
  virtual int connectGeneration() const = 0;
  virtual bool stopping() const = 0;
  // A verified session runs and nobody asked to stop it.
  virtual bool sessionUp() const = 0;
  virtual std::optional<QString> selectedLink() const = 0;
  // Every server once, in catalogue order.
  virtual std::vector<RecoveryCandidate> recoveryCandidates() const = 0;
  // How long the session that just ended lasted; none when none was verified since.
  virtual std::optional<std::chrono::microseconds> takeSessionLength() = 0;
  virtual QCoro::Task<> select(QString link) = 0;
  // Connects the selected server as recovery's own attempt.
  virtual QCoro::Task<> connectForRecovery() = 0;
  virtual QCoro::Task<> stopConnection() = 0;
  // The delay of one server's full configuration through a temporary core.
  virtual QCoro::Task<int> measureDelay(QString serverConfig) = 0;
};

struct RecoveryTimings {
  std::chrono::milliseconds deadline{90000};
  std::chrono::milliseconds cooldown{60000};
  std::chrono::milliseconds probeChainWait{20000};
  std::chrono::milliseconds routeProbeLimit = recovery::kRouteProbeLimit;
  recovery::AttemptPolicy attempts{};
};

class RecoveryRun : public QObject {
  Q_OBJECT

 public:
  RecoveryRun(RecoveryHost& host, RecoveryTimings timings);
  ~RecoveryRun() override;

  // Starts a run unless one of this epoch runs, the budget is spent or
  // automatic reconnection is off.
  void start();
  int epoch() const { return epoch_; }
  // Ends every run (automatic reconnection was switched off).
  void cancel();
  // A user's connect or disconnect ends every run and refills the budget.
  void endForUser();
  // A verified session ends the cycle.
  void sessionVerified();
  void cancelCooldown() { cooldownTimer_.stop(); }
  // The traffic of the running session stalled: it is stopped and a run
  // starts, unless the person moved on meanwhile. One at a time.
  void recoverFromStall();

 private:
  QCoro::Task<> run();
  QCoro::Task<int> probeRouteUnlessEnded(QString config, std::function<bool()> owns,
                                         std::shared_ptr<Latch> deadline);
  QCoro::Task<int> probeRoute(QString config, std::function<bool()> owns);
  void armDeadline();
  void onDeadline();
  void clearDeadline();
  void scheduleCooldown();
  void onCooldown();

  RecoveryHost& host_;
  RecoveryTimings timings_;
  int epoch_ = 0;
  std::optional<int> runningEpoch_;  // the epoch of the run in progress
  bool exhausted_ = false;
  recovery::SwitchAttempts attempts_;
  std::set<QString> triedLinks_;
  QTimer deadlineTimer_;
  std::shared_ptr<Latch> deadlineSignal_;
  QElapsedTimer deadlineClock_;  // valid while the deadline is armed
  qint64 deadlineSpentMs_ = 0;   // spent under earlier arms of this cycle
  QTimer cooldownTimer_;
  struct CooldownSeen {
    int epoch = 0;
    int selectionGeneration = 0;
    int connectGeneration = 0;
    std::optional<QString> selectedLink;

    bool operator==(const CooldownSeen&) const = default;
  } cooldownSeen_;
  std::shared_ptr<Latch> probeChain_;  // the last recovery probe's end
  bool stallRecoveryInFlight_ = false;
  DetachedWork work_;
};

}  // namespace orvantis::vpn

#pragma once
// The single owner of the VPN connection: starts and stops the core through
// the plugin, reads its status events and publishes `VpnSnapshot`.
//
// Every asynchronous step checks after each wait that it still owns the
// connection: a connect takes a new `connectGeneration`, a stop takes
// another, and a step that finds the counter changed drops its work. A
// CONNECTED event only opens verification; the snapshot turns `on` when the
// verification promotes the session. A verified session is watched every 30
// seconds; when it drops or goes silent, recovery switches to another server
// within the attempt budget and the cycle's deadline.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/core/foundation/async_helpers.h"
#include "app/core/foundation/provider_scope.h"
#include "app/core/foundation/serial_chain.h"
#include "app/core/catalogue/server_grouping.h"
#include "app/core/catalogue/subscription_state.h"
#include "app/core/diagnostics/diagnostic_enums.h"
#include "app/core/probes/probe_subject.h"
#include "app/core/probes/session_samples.h"
#include "app/core/probes/stability_book.h"
#include "app/core/recovery/latch.h"
#include "app/core/recovery/switch_attempts.h"
#include "app/core/recovery/recovery_route.h"
#include "app/core/vpn/silence_counter.h"
#include "app/core/vpn/tunnel_health.h"
#include "app/core/vpn/vpn_session_guard.h"
#include "app/core/vpn/core_platform.h"
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis {
class PreferencesStore;
}
namespace orvantis::secrets {
struct SecretContext;
}
namespace orvantis::probes {
class FlowProbe;
class MeasurementTelemetry;
class ProbeController;
}
namespace orvantis::recovery {
class AutoReconnectController;
class AutoServerController;
}

namespace orvantis::vpn {

// The time limits of the controller; tests shorten them.
struct VpnTimings {
  std::chrono::milliseconds connectWatchdog{20000};
  std::chrono::milliseconds pendingStartWait{8000};
  std::chrono::milliseconds stopLimit{12000};
  std::chrono::milliseconds restartElevatedStop{3000};
  std::chrono::milliseconds nameLookup{5000};
  std::chrono::milliseconds tunnelProbeBudget = kTunnelProbeBudget;
  std::chrono::milliseconds tunnelWatchdog = kTunnelWatchdog;
  std::chrono::milliseconds watchInterval{30000};
  std::chrono::milliseconds recoveryDeadline{90000};
  std::chrono::milliseconds recoveryCooldown{60000};
  std::chrono::milliseconds recoveryProbeChainWait{20000};
  std::chrono::milliseconds routeProbeLimit = recovery::kRouteProbeLimit;
  recovery::AttemptPolicy attempts{};
};

// The controllers the connection works with; any left out counts as off
// (automatic reconnection and choice) or as dropping everything (telemetry).
struct VpnCollaborators {
  recovery::AutoReconnectController* autoReconnect = nullptr;
  recovery::AutoServerController* autoServer = nullptr;
  probes::ProbeController* probes = nullptr;
  probes::MeasurementTelemetry* telemetry = nullptr;
};

class VpnController : public QObject, public probes::ProbeSubject {
  Q_OBJECT

 public:
  // Without `secrets` the subscription lives for the run only.
  VpnController(PreferencesStore& preferences, CorePlatform& platform, VpnTimings timings = {},
                catalogue::ServiceHosts hosts = {}, secrets::SecretContext* secrets = nullptr,
                VpnCollaborators collaborators = {});
  explicit VpnController(ProviderScope& scope);
  ~VpnController() override;

  const VpnSnapshot& snapshot() const { return snapshot_; }

  // A user connect; never throws, failures land in the snapshot.
  QCoro::Task<> connect();
  QCoro::Task<> disconnect();
  // Restarts the connection when one is up or being made; a restart failure reaches the caller.
  QCoro::Task<> select(QString link);
  void selectAutomatically(const QString& link, int seenSelectionGeneration) override;
  QCoro::Task<> setConnectionMode(ConnectionMode mode);
  QCoro::Task<> reconnectForRoutingPolicyChange();
  QCoro::Task<bool> restartElevated();
  QCoro::Task<std::optional<QString>> coreVersion();
  // One probe through the running tunnel: the plugin's own measurement
  // first, else a request through the core; a delay, or -1 and the reason.
  QCoro::Task<TunnelProbeResult> measureTunnel(std::chrono::milliseconds limit);
  // The plugin's delay through the running connection; none when it has none.
  QCoro::Task<std::optional<int>> ping();

  // Measurements of servers, through temporary cores while the connection stays as it is.
  QCoro::Task<int> measureDelay(QString serverConfig) override;
  QCoro::Task<std::vector<probes::ServerDelay>> probeAll(probes::ProbeAllOptions options) override;
  QCoro::Task<std::vector<probes::Measurement>> probeAllLayers() override;
  QCoro::Task<probes::Measurement> measureBaseline() override;
  void report(std::vector<probes::Measurement> measurements) override;
  // At most every 12 hours, with telemetry consent and only while off: every
  // server measured for telemetry; given up when a connection starts meanwhile.
  QCoro::Task<> sweepIfDue();
  probes::StabilityMap localStability() const override { return stability_.local(); }
  QString pathKeyOf(const catalogue::ServerOption& option) const override;
  std::optional<QString> selectedLink() const override { return catalogue_.selection.link; }
  bool connectionOn() const override { return snapshot_.state == VpnState::on; }

  // Where verification and measurements send their request.
  void setConnectivityCheckUrl(QString url) { connectivityCheckUrl_ = std::move(url); }
  // Replaces the probe that verification and watching run (tests); the default is `measureTunnel`.
  void setTunnelProbe(TunnelProbe probe) { tunnelProbe_ = std::move(probe); }
  // The core for measurements; by default found next to the program.
  void setProbeCore(QString path) { probeCorePath_ = std::move(path); }

  ConnectionMode connectionMode() const { return connectionMode_; }
  ConnectionMode effectiveMode() const;
  // Tunnel mode is chosen and allowed, but this build has no tunnel.
  bool tunnelFallsBackToProxy() const;
  bool needsElevation() const;
  bool canCancelConnection() const { return !snapshot_.stopPending; }
  int selectionGeneration() const override { return selectionGeneration_; }

  // Builds the servers from a subscription text, carries the selection over
  // and keeps the text in the protected store; a text that gives no servers
  // throws and changes nothing.
  void setSubscription(const QString& text);
  void clearSubscription();
  // Completes once the subscription changes asked for so far are in the
  // protected store (or failed there); never throws.
  QCoro::Task<> subscriptionStored() { return subscriptionWrites_.drained(); }
  const std::vector<links::ShareLinkEntry>& profiles() const { return catalogue_.profiles; }
  const std::vector<catalogue::ServerGroup>& groups() const override { return groups_; }
  const links::ShareLinkEntry* selected() const;

  // Completes once the start-up (plugin initialisation, restore) has run.
  QCoro::Task<> ready();

  // The digest (lower-case hex SHA-256) of the subscription the account load
  // approved at start, none when it approved none. With it set, the automatic
  // connection at start waits for it and connects only to the stored
  // subscription it names.
  using StartupApproval = std::function<QCoro::Task<std::optional<QString>>()>;
  void setStartupApproval(StartupApproval approval) { startupApproval_ = std::move(approval); }

 signals:
  void changed();

 private:
  struct PendingCall;
  struct WatchedServer {
    QString link;
    QString node;
    QString protocol;
  };

  QCoro::Task<> bootstrap();
  QCoro::Task<> restore();
  QCoro::Task<> connectInternal(bool fromRecovery);
  // One attempt; sets `retryInProxyMode` when the plugin has no tunnel and
  // the same connection should be made again in proxy mode.
  QCoro::Task<> connectOnce(bool fromRecovery, bool& retryInProxyMode);
  QCoro::Task<> startNative(const links::ShareLinkEntry& server, StartRequest request, int generation);
  QCoro::Task<> stopConnection();
  QCoro::Task<> disconnectNative();
  void stopAfterLateNativeStart(std::shared_ptr<PendingCall> call);
  QCoro::Task<> restartSelected();
  QCoro::Task<std::optional<QString>> resolveServerIpv4(const QString& config);
  bool choosePortShift(const QString& config);
  void armConnectionWatchdog(int generation);
  void onWatchdog(int generation);
  // Stops a start that never carried traffic: Idle with serverSilent, then recovery when it is on.
  void stopSilentStart(int generation);
  DiagnosticRoute tunnelProbeRoute() const;
  void onStatus(const StatusUpdate& update);
  QCoro::Task<> verifyTunnel(int ticket);
  void markTunnelUnverified(int ticket);
  void promoteConnected();
  void publish(VpnSnapshot snapshot);
  bool autoReconnectOn() const;
  bool autoServerOn() const;
  // The bounded pre-connect probe, which may select another server.
  QCoro::Task<> chooseBeforeConnect();
  // A user's connect or disconnect ends every recovery and refills its budget.
  void endRecoveryForUser();

  // Watching a verified session (vpn_watching.cpp).
  void startWatching();
  QCoro::Task<> sample(int session);
  QCoro::Task<> measureFlow(WatchedServer server);
  void finishWatching(bool dropped);
  void noteSample(bool answered);
  QCoro::Task<> recoverAfterStall();

  // Measurements and their bookkeeping (vpn_measurements.cpp).
  std::optional<WatchedServer> describeLink(const QString& link) const;
  std::pair<QString, QString> describe(const catalogue::ServerOption& option) const;
  void reportOne(const WatchedServer& server, bool ok, const QString& probe, std::optional<int> delayMs = std::nullopt,
                 std::optional<QString> error = std::nullopt);
  void addPathStability(const QString& node, const QString& protocol, probes::PathStability counts);
  int effectiveSocksPort() const;

  // Recovery after a drop (vpn_recovery.cpp).
  void startRecoveryAfterDrop();
  QCoro::Task<> runRecoveryAfterDrop();
  QCoro::Task<int> probeRecoveryRoute(QString config, std::function<bool()> owns);
  QCoro::Task<int> probeRouteUnlessEnded(QString config, std::function<bool()> owns,
                                         std::shared_ptr<recovery::Latch> deadline);
  void armRecoveryDeadline();
  void onRecoveryDeadline();
  void clearRecoveryDeadline();
  void scheduleRecoveryCooldown();
  void onRecoveryCooldown();
  void cancelRecoveryCooldown() { cooldownTimer_.stop(); }
  void rememberSelection();
  void applyCatalogue(catalogue::CatalogueState state);
  QCoro::Task<> keepSubscription(QString text);
  // Writes and deletions of the stored subscription, in the order they were asked for.
  SerialChain subscriptionWrites_;
  StartupApproval startupApproval_;
  QCoro::Task<bool> startupApproved();

  PreferencesStore& preferences_;
  CorePlatform& platform_;
  secrets::SecretContext* secrets_;
  VpnTimings timings_;

  VpnSnapshot snapshot_;
  int connectGeneration_ = 0;
  int lastConnectGeneration_ = 0;  // the generation the latest connect took
  std::optional<int> recoveryConnectGeneration_;
  int selectionGeneration_ = 0;
  bool userPickedServer_ = false;
  std::shared_ptr<PendingCall> pendingStart_;
  std::shared_ptr<PendingCall> lateStartWatch_;
  SingleFlight pendingStop_;
  int suppressedDisconnects_ = 0;
  SingleFlight pendingRestart_;
  bool restartRequested_ = false;
  bool coreReady_ = false;
  QTimer connectWatchdog_;
  TunnelHealthGate gate_;
  TunnelVerificationWatchdog tunnelWatchdog_;
  TunnelProbe tunnelProbe_;
  QString connectivityCheckUrl_;
  int healthTicket_ = 0;
  bool nativeConnected_ = false;
  std::optional<bool> elevated_;
  ConnectionMode connectionMode_ = ConnectionMode::tunnel;
  // The plugin refused a tunnel start because its build has none; tunnel
  // mode falls back to proxy mode for the rest of the run, and says so.
  bool tunnelUnavailable_ = false;
  catalogue::ServiceHosts hosts_;
  catalogue::CatalogueState catalogue_;
  std::vector<catalogue::ServerGroup> groups_;
  std::optional<links::ShareLinkEntry> connectedServer_;
  std::optional<links::ShareLinkEntry> connectingServer_;
  int portShift_ = 0;
  std::optional<QString> fallbackConfig_;
  QStringList bypassSubnets_;
  bool stopRequested_ = false;
  int recoveryEpoch_ = 0;
  std::shared_ptr<PendingCall> bootstrapped_;

  recovery::AutoReconnectController* autoReconnect_;
  recovery::AutoServerController* autoServer_;
  probes::ProbeController* probes_;
  probes::MeasurementTelemetry* telemetry_;
  QString probeCorePath_;
  probes::StabilityBook stability_;
  // Fired when the controller goes: every wait of its detached work ends on it.
  std::shared_ptr<recovery::Latch> disposal_ = std::make_shared<recovery::Latch>();

  // Watching.
  bool watching_ = false;
  std::optional<WatchedServer> watched_;
  probes::SessionSamples samples_;
  int spikeReports_ = 0;
  int sampleCount_ = 0;
  QElapsedTimer sessionStart_;  // invalid when no session start is known
  QTimer watchTimer_;
  std::shared_ptr<probes::FlowProbe> flowProbe_;
  bool stallRecoveryInFlight_ = false;
  VpnSessionGuard sessionGuard_;
  SilenceCounter silence_;

  // Recovery.
  std::optional<int> recoveryRunningEpoch_;  // the epoch of the run in progress
  bool recoveryExhausted_ = false;
  recovery::SwitchAttempts attempts_;
  std::set<QString> triedLinks_;
  QTimer deadlineTimer_;
  std::shared_ptr<recovery::Latch> deadlineSignal_;
  QElapsedTimer deadlineClock_;  // valid while the deadline is armed
  qint64 deadlineSpentMs_ = 0;   // spent under earlier arms of this cycle
  QTimer cooldownTimer_;
  struct CooldownSeen {
    int recoveryEpoch = 0;
    int selectionGeneration = 0;
    int connectGeneration = 0;
    std::optional<QString> selectedLink;
  } cooldownSeen_;
  std::shared_ptr<recovery::Latch> probeChain_;  // the last recovery probe's end
};

}  // namespace orvantis::vpn

#pragma once
// The single owner of the VPN connection: starts and stops the core through
// the plugin, reads its status events and publishes `VpnSnapshot`.
//
// Every asynchronous step checks after each wait that it still owns the
// connection: a connect takes a new `connectGeneration`, a stop takes
// another, and a step that finds the counter changed drops its work. A
// CONNECTED event only opens verification; the snapshot turns `on` when the
// verification promotes the session. The servers, the start plan, the
// watching of a verified session, recovery and measurements are units of
// their own; this class sequences them.

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/catalogue/server_grouping.h"
#include "app/core/diagnostics/diagnostic_enums.h"
#include "app/core/foundation/async_helpers.h"
#include "app/core/probes/probe_subject.h"
#include "app/core/vpn/connection_mode.h"
#include "app/core/vpn/core_platform.h"
#include "app/core/vpn/detached_work.h"
#include "app/core/vpn/measurement_service.h"
#include "app/core/vpn/pending_call.h"
#include "app/core/vpn/recovery_run.h"
#include "app/core/vpn/routing_policy.h"
#include "app/core/vpn/server_catalogue.h"
#include "app/core/vpn/session_watch.h"
#include "app/core/vpn/tunnel_health.h"
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis {
class PreferencesStore;
}
namespace orvantis::secrets {
struct SecretContext;
}
namespace orvantis::probes {
class MeasurementTelemetry;
class ProbeController;
}  // namespace orvantis::probes
namespace orvantis::recovery {
class AutoReconnectController;
class AutoServerController;
}  // namespace orvantis::recovery
namespace orvantis::bypass {
class BypassAppsController;
class BypassHostsController;
}  // namespace orvantis::bypass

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
  SessionWatchTimings watch{};
  std::chrono::milliseconds recoveryDeadline{90000};
  std::chrono::milliseconds recoveryCooldown{60000};
  std::chrono::milliseconds recoveryProbeChainWait{20000};
  std::chrono::milliseconds routeProbeLimit = recovery::kRouteProbeLimit;
  recovery::AttemptPolicy attempts{};
};

class KillSwitchController;

// The controllers the connection works with; any left out counts as off
// (automatic reconnection and choice, the kill switch) or as dropping
// everything (telemetry).
struct VpnCollaborators {
  recovery::AutoReconnectController* autoReconnect = nullptr;
  recovery::AutoServerController* autoServer = nullptr;
  probes::ProbeController* probes = nullptr;
  probes::MeasurementTelemetry* telemetry = nullptr;
  KillSwitchController* killSwitch = nullptr;
  bypass::BypassHostsController* bypassHosts = nullptr;
  bypass::BypassAppsController* bypassApps = nullptr;
};

class VpnController : public QObject, public probes::ProbeSubject, private RecoveryHost {
  Q_OBJECT

 public:
  // Without `secrets` the subscription lives for the run only.
  VpnController(PreferencesStore& preferences, CorePlatform& platform, VpnTimings timings = {},
                ServiceHosts hosts = {}, secrets::SecretContext* secrets = nullptr,
                VpnCollaborators collaborators = {});
  ~VpnController() override;

  const VpnSnapshot& snapshot() const override { return snapshot_; }

  // A user connect; never throws, failures land in the snapshot.
  QCoro::Task<> connect();
  QCoro::Task<> disconnect();
  // Restarts the connection when one is up or being made; a restart failure reaches the caller.
  QCoro::Task<> select(QString link) override;
  void selectAutomatically(const QString& link, int seenSelectionGeneration) override;
  QCoro::Task<> setConnectionMode(ConnectionMode mode);
  // Restarts a connection that is up; one still being made is restarted once
  // it is up, if what it started with changed meanwhile.
  QCoro::Task<> reconnectForRoutingPolicyChange();
  QCoro::Task<bool> restartElevated();
  QCoro::Task<std::optional<QString>> coreVersion();
  // One probe through the running tunnel: the plugin's own measurement
  // first, else a request through the core; a delay, or -1 and the reason.
  QCoro::Task<TunnelProbeResult> measureTunnel(std::chrono::milliseconds limit);
  // The plugin's delay through the running connection; none when it has none.
  QCoro::Task<std::optional<int>> ping();

  // Measurements of servers, through temporary cores while the connection stays as it is.
  QCoro::Task<int> measureDelay(QString serverConfig) override {
    return measurements_.measureDelay(std::move(serverConfig));
  }
  QCoro::Task<std::vector<probes::ServerDelay>> probeAll(probes::ProbeAllOptions options) override {
    return measurements_.probeAll(std::move(options));
  }
  QCoro::Task<std::vector<probes::Measurement>> probeAllLayers() override { return measurements_.probeAllLayers(); }
  QCoro::Task<probes::Measurement> measureBaseline() override { return measurements_.measureBaseline(); }
  void report(std::vector<probes::Measurement> measurements) override { measurements_.report(std::move(measurements)); }
  // At most every 12 hours, with telemetry consent and only while off: every
  // server measured for telemetry; given up when a connection starts meanwhile.
  QCoro::Task<> sweepIfDue();
  probes::StabilityMap localStability() const override { return measurements_.localStability(); }
  QString pathKeyOf(const catalogue::ServerOption& option) const override { return measurements_.pathKeyOf(option); }
  std::optional<QString> selectedLink() const override { return catalogue_.selectedLink(); }
  bool connectionOn() const override { return snapshot_.state == VpnState::on; }

  // Where verification and measurements send their request.
  void setConnectivityCheckUrl(QString url) { measurements_.setCheckUrl(std::move(url)); }
  // Replaces the probe that verification and watching run (tests); the default is `measureTunnel`.
  void setTunnelProbe(TunnelProbe probe) { tunnelProbe_ = std::move(probe); }
  // The core for measurements; by default found next to the program.
  void setProbeCore(QString path) { measurements_.setProbeCore(std::move(path)); }

  ConnectionMode connectionMode() const { return mode_.chosen; }
  ConnectionMode effectiveMode() const { return mode_.effective(); }
  // Tunnel mode is chosen and allowed, but this build has no tunnel.
  bool tunnelFallsBackToProxy() const { return mode_.fallsBackToProxy(); }
  bool needsElevation() const { return mode_.needsElevation(); }
  // This tunnel session runs through the external tun2socks because the
  // core's own adapter failed: programs cannot be sent past the tunnel in it.
  bool runsThroughTun2Socks() const { return throughTun2Socks_; }
  bool canCancelConnection() const { return !snapshot_.stopPending; }
  int selectionGeneration() const override { return selectionGeneration_; }

  // The servers (see ServerCatalogue).
  void setSubscription(const QString& text) { catalogue_.setSubscription(text); }
  void clearSubscription() { catalogue_.clear(); }
  QCoro::Task<> subscriptionStored() { return catalogue_.stored(); }
  const std::vector<links::ShareLinkEntry>& profiles() const { return catalogue_.profiles(); }
  const std::vector<catalogue::ServerGroup>& groups() const override { return catalogue_.groups(); }
  const links::ShareLinkEntry* selected() const { return catalogue_.selected(); }
  // The server of the verified session, and the one being started; none between sessions.
  const std::optional<links::ShareLinkEntry>& connectedServer() const { return connectedServer_; }
  const std::optional<links::ShareLinkEntry>& connectingServer() const { return connectingServer_; }

  // Completes once the start-up (plugin initialisation, restore) has run.
  QCoro::Task<> ready();

  // With an approval set, the automatic connection at start waits for it
  // and connects only to the stored subscription it names.
  using StartupApproval = ServerCatalogue::StartupApproval;
  void setStartupApproval(StartupApproval approval) { catalogue_.setStartupApproval(std::move(approval)); }

 signals:
  void changed();

 private:
  QCoro::Task<> bootstrap();
  QCoro::Task<> restore();
  QCoro::Task<> connectInternal(bool fromRecovery);
  // One attempt; sets `retryInProxyMode` when the plugin has no tunnel and
  // the same connection should be made again in proxy mode.
  QCoro::Task<> connectOnce(bool fromRecovery, bool& retryInProxyMode);
  QCoro::Task<> startNative(const links::ShareLinkEntry& server, StartRequest request, int generation);
  QCoro::Task<> stopConnection() override;
  QCoro::Task<> disconnectNative();
  void stopAfterLateNativeStart(std::shared_ptr<PendingCall> call);
  QCoro::Task<> restartSelected();
  void armConnectionWatchdog(int generation);
  void onWatchdog(int generation);
  // Stops a start that never carried traffic: Idle with serverSilent, then recovery when it is on.
  void stopSilentStart(int generation);
  DiagnosticRoute tunnelProbeRoute() const;
  void onStatus(const StatusUpdate& update);
  QCoro::Task<> verifyTunnel(int ticket);
  void markTunnelUnverified(int ticket);
  void promoteConnected();
  void publish(VpnSnapshot snapshot) override;
  bool autoReconnectOn() const override;
  bool autoServerOn() const;
  // A user's connect or disconnect ends every recovery and refills its budget.
  void endRecoveryForUser();
  int effectiveSocksPort() const;
  // Tells the kill switch the mode in effect after it may have changed.
  QCoro::Task<> followModeWithKillSwitch();
  RoutingPolicy routingPolicy() const;

  // What recovery reads and drives.
  int connectGeneration() const override { return connectGeneration_; }
  bool stopping() const override { return pendingStop_.running(); }
  bool sessionUp() const override { return snapshot_.state == VpnState::on && nativeConnected_ && !stopRequested_; }
  std::vector<RecoveryCandidate> recoveryCandidates() const override { return measurements_.recoveryCandidates(); }
  std::optional<std::chrono::microseconds> takeSessionLength() override { return watch_.takeSessionLength(); }
  QCoro::Task<> connectForRecovery() override;

  PreferencesStore& preferences_;
  CorePlatform& platform_;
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
  int healthTicket_ = 0;
  bool nativeConnected_ = false;
  // Once the plugin says its build has no tunnel, tunnel mode falls back to
  // proxy mode for the rest of the run, and says so.
  ModeChoice mode_;
  std::optional<links::ShareLinkEntry> connectedServer_;
  std::optional<links::ShareLinkEntry> connectingServer_;
  int portShift_ = 0;
  // Tunnel mode: the start to try when the core's own adapter fails.
  std::optional<StartRequest> fallbackStart_;
  bool throughTun2Socks_ = false;
  bool stopRequested_ = false;
  std::shared_ptr<PendingCall> bootstrapped_;

  recovery::AutoReconnectController* autoReconnect_;
  recovery::AutoServerController* autoServer_;
  probes::ProbeController* probes_;
  KillSwitchController* killSwitch_;
  bypass::BypassHostsController* bypassHosts_;
  bypass::BypassAppsController* bypassApps_;
  // The inputs the latest connect started with.
  RoutingPolicy connectPolicy_;

  ServerCatalogue catalogue_;
  MeasurementService measurements_;
  SessionWatch watch_;
  RecoveryRun recovery_;
  // Declared last: its latch fires first, before the units above go.
  DetachedWork work_;
};

}  // namespace orvantis::vpn

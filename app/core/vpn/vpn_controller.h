#pragma once
// The single owner of the VPN connection: starts and stops the core through
// the plugin, reads its status events and publishes `VpnSnapshot`.
//
// Every asynchronous step checks after each wait that it still owns the
// connection: a connect takes a new `connectGeneration`, a stop takes
// another, and a step that finds the counter changed drops its work. A
// CONNECTED event only opens verification; the snapshot turns `on` when the
// verification promotes the session.

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/foundation/async_helpers.h"
#include "app/core/foundation/provider_scope.h"
#include "app/core/catalogue/server_grouping.h"
#include "app/core/catalogue/subscription_state.h"
#include "app/core/vpn/tunnel_health.h"
#include "app/core/vpn/vless_platform.h"
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis {
class PreferencesStore;
}
namespace orvantis::sekrety {
struct SecretContext;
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
};

class VpnController : public QObject {
  Q_OBJECT

 public:
  // Without `secrets` the subscription lives for the run only.
  VpnController(PreferencesStore& preferences, VlessPlatform& platform, VpnTimings timings = {},
                catalogue::ServiceHosts hosts = {}, sekrety::SecretContext* secrets = nullptr);
  explicit VpnController(ProviderScope& scope);
  ~VpnController() override;

  const VpnSnapshot& snapshot() const { return snapshot_; }

  // A user connect; never throws, failures land in the snapshot.
  QCoro::Task<> connect();
  QCoro::Task<> disconnect();
  // Restarts the connection when one is up or being made; a restart failure reaches the caller.
  QCoro::Task<> select(QString link);
  void selectAutomatically(const QString& link, int seenSelectionGeneration);
  QCoro::Task<> setWindowsMode(WindowsMode mode);
  QCoro::Task<> reconnectForRoutingPolicyChange();
  QCoro::Task<bool> restartElevated();
  QCoro::Task<std::optional<QString>> coreVersion();
  // One probe through the running tunnel: a delay, or -1 and the reason.
  QCoro::Task<TunnelProbeResult> measureTunnel(std::chrono::milliseconds limit);

  // Where verification and measurements send their request.
  void setConnectivityCheckUrl(QString url) { connectivityCheckUrl_ = std::move(url); }
  // Replaces the probe that verification runs (tests); the default is `measureTunnel`.
  void setTunnelProbe(TunnelProbe probe) { tunnelProbe_ = std::move(probe); }

  WindowsMode windowsMode() const { return windowsMode_; }
  WindowsMode effectiveMode() const;
  bool needsElevation() const;
  bool canCancelConnection() const { return !snapshot_.stopPending; }
  int selectionGeneration() const { return selectionGeneration_; }

  // Builds the servers from a subscription text, carries the selection over
  // and keeps the text in the protected store; a text that gives no servers
  // throws and changes nothing.
  void setSubscription(const QString& text);
  void clearSubscription();
  const std::vector<links::ShareLinkEntry>& profiles() const { return catalogue_.profiles; }
  const std::vector<catalogue::ServerGroup>& groups() const { return groups_; }
  const links::ShareLinkEntry* selected() const;

  // Completes once the start-up (plugin initialisation, restore) has run.
  QCoro::Task<> ready();

 signals:
  void changed();

 private:
  struct PendingCall;

  QCoro::Task<> bootstrap();
  QCoro::Task<> restore();
  QCoro::Task<> connectInternal(bool fromRecovery);
  QCoro::Task<> startNative(const links::ShareLinkEntry& server, StartRequest request, int generation);
  QCoro::Task<> stopConnection();
  QCoro::Task<> disconnectNative();
  void stopAfterLateNativeStart(std::shared_ptr<PendingCall> call);
  QCoro::Task<> restartSelected();
  QCoro::Task<std::optional<QString>> razreshitUzel(const QString& config);
  bool podobratPorty(const QString& config);
  void armConnectionWatchdog(int generation);
  void onWatchdog(int generation);
  void onStatus(const StatusUpdate& update);
  QCoro::Task<> verifyTunnel(int ticket);
  void markTunnelUnverified(int ticket);
  void promoteConnected();
  void publish(VpnSnapshot snapshot);
  void zapomnitVybor();
  void applyCatalogue(catalogue::CatalogueState state);
  QCoro::Task<> keepSubscription(QString text);

  PreferencesStore& preferences_;
  VlessPlatform& platform_;
  sekrety::SecretContext* secrets_;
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
  WindowsMode windowsMode_ = WindowsMode::tunnel;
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
  bool disposed_ = false;
  std::shared_ptr<PendingCall> bootstrapped_;
};

}  // namespace orvantis::vpn

#include "app/core/vpn/vpn_controller.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QCoroSignal>
#include <QRegularExpression>

#include "app/core/build_settings/build_settings.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/diagnostics/error_capture.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/text_digest.h"
#include "app/core/secrets/secrets.h"
#include "app/core/share_links/subscription_format_error.h"
#include "app/core/vpn_config/local_ports.h"
#include "app/core/vpn_config/native_tun.h"
#include "app/core/vpn_config/prepare_config.h"
#include "app/core/vpn_config/server_endpoint.h"
#include "app/core/vpn/vpn_errors.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/probes/core_location.h"
#include "app/core/probes/direct_probe.h"
#include "app/core/probes/flow_probe.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/probes/probe_controller.h"
#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/recovery/auto_server_controller.h"

namespace orvantis::vpn {
namespace {

constexpr char kModeKey[] = "orvantis.windows.mode";
// Earlier versions kept the selected share link itself, credential and all.
constexpr char kLegacySelectedKey[] = "orvantis.server.selected";
constexpr char kSelectedDigestKey[] = "orvantis.server.selectedDigest";
constexpr char kSelectedPathKey[] = "orvantis.server.selectedPath";
constexpr char kAutoconnectKey[] = "orvantis.autoconnect";
constexpr char kNoFreePorts[] = "локальные порты заняты другой программой";
// The plugin's answer to a tunnel start in a build without a tunnel.
constexpr char kTunnelUnavailableCode[] = "TUNNEL_UNAVAILABLE";

probes::MeasurementTelemetry& droppingTelemetry() {
  static probes::MeasurementTelemetry telemetry;
  return telemetry;
}

bool IsIpv4(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
  return pattern.match(text).hasMatch();
}

}  // namespace

// A call in flight that others may wait for, with a time limit of their own.
struct VpnController::PendingCall {
  detail::Completion done;
  bool finished = false;
  std::exception_ptr error;

  void finish(std::exception_ptr failure = nullptr) {
    error = failure;
    finished = true;
    emit done.finished();
  }
  // True when it finished within `limit`.
  static QCoro::Task<bool> waitFor(std::shared_ptr<PendingCall> call, std::chrono::milliseconds limit) {
    if (!call->finished) co_await qCoro(&call->done, &detail::Completion::finished, limit);
    co_return call->finished;
  }
};

VpnController::VpnController(ProviderScope& scope)
    : VpnController(scope.provided<PreferencesStore>(), scope.provided<CorePlatform>(), VpnTimings{},
                    catalogue::ServiceHosts{QString::fromUtf8(build_settings::kPrimaryApiHost.data(),
                                                              int(build_settings::kPrimaryApiHost.size())),
                                            QString::fromUtf8(build_settings::kCdnHost.data(),
                                                              int(build_settings::kCdnHost.size()))},
                    &scope.provided<secrets::SecretContext>(),
                    VpnCollaborators{&scope.get<recovery::AutoReconnectController>(),
                                     &scope.get<recovery::AutoServerController>(),
                                     &scope.get<probes::ProbeController>(),
                                     &scope.get<probes::MeasurementTelemetry>()}) {
  connectivityCheckUrl_ = QString::fromUtf8(build_settings::kConnectivityCheckUrl.data(),
                                            int(build_settings::kConnectivityCheckUrl.size()));
}

VpnController::VpnController(PreferencesStore& preferences, CorePlatform& platform, VpnTimings timings,
                             catalogue::ServiceHosts hosts, secrets::SecretContext* secrets,
                             VpnCollaborators collaborators)
    : preferences_(preferences),
      platform_(platform),
      secrets_(secrets),
      timings_(timings),
      hosts_(std::move(hosts)),
      autoReconnect_(collaborators.autoReconnect),
      autoServer_(collaborators.autoServer),
      probes_(collaborators.probes),
      telemetry_(collaborators.telemetry != nullptr ? collaborators.telemetry : &droppingTelemetry()),
      probeCorePath_(probes::findProbeCore(QCoreApplication::applicationDirPath()).value_or(QString())),
      stability_(preferences),
      attempts_(timings.attempts) {
  connectWatchdog_.setSingleShot(true);
  deadlineTimer_.setSingleShot(true);
  cooldownTimer_.setSingleShot(true);
  QObject::connect(&deadlineTimer_, &QTimer::timeout, this, &VpnController::onRecoveryDeadline);
  QObject::connect(&cooldownTimer_, &QTimer::timeout, this, &VpnController::onRecoveryCooldown);
  tunnelProbe_ = [this](std::chrono::milliseconds limit) { return measureTunnel(limit); };
  QObject::connect(&platform_, &CorePlatform::status, this, &VpnController::onStatus);
  if (autoReconnect_ != nullptr) {
    // Switching automatic reconnection off ends any recovery in progress.
    QObject::connect(autoReconnect_, &recovery::StoredSwitch::changed, this, [this](bool on) {
      if (on) return;
      ++recoveryEpoch_;
      cancelRecoveryCooldown();
    });
  }
  if (probes_ != nullptr) probes_->bind(this);
  bootstrapped_ = std::make_shared<PendingCall>();
  // On the next turn of the event loop: whoever built the controller can
  // finish wiring it (the start-up approval) before the start-up reads it.
  QTimer::singleShot(0, this, [this] { bootstrap(); });
}

VpnController::~VpnController() {
  disposal_->fire();
  ++recoveryEpoch_;
  if (probes_ != nullptr) probes_->bind(nullptr);
  cooldownTimer_.stop();
  deadlineTimer_.stop();
  if (deadlineSignal_) deadlineSignal_->fire();
  connectWatchdog_.stop();
  tunnelWatchdog_.cancel();
  watchTimer_.stop();
  if (flowProbe_) flowProbe_->close();
}

bool VpnController::autoReconnectOn() const { return autoReconnect_ != nullptr && autoReconnect_->on(); }

bool VpnController::autoServerOn() const { return autoServer_ != nullptr && autoServer_->on(); }

QCoro::Task<> VpnController::ready() {
  co_await PendingCall::waitFor(bootstrapped_, std::chrono::hours(1));
}

void VpnController::publish(VpnSnapshot snapshot) {
  snapshot.proxyFallback = snapshot.state != VpnState::off && tunnelFallsBackToProxy();
  if (snapshot == snapshot_) return;
  snapshot_ = std::move(snapshot);
  emit changed();
}

ConnectionMode VpnController::effectiveMode() const {
  return connectionMode_ == ConnectionMode::tunnel && elevated_.value_or(false) && !tunnelUnavailable_
             ? ConnectionMode::tunnel
             : ConnectionMode::proxy;
}

bool VpnController::tunnelFallsBackToProxy() const {
  return connectionMode_ == ConnectionMode::tunnel && elevated_.value_or(false) && tunnelUnavailable_;
}

bool VpnController::needsElevation() const {
  return connectionMode_ == ConnectionMode::tunnel && !elevated_.value_or(false);
}

const links::ShareLinkEntry* VpnController::selected() const {
  const catalogue::ServerOption* option = catalogue::selectedOption(groups_, catalogue_.selection.link);
  return option != nullptr ? &option->link() : nullptr;
}

void VpnController::setSubscription(const QString& text) {
  catalogue::SubscriptionUpdate update = catalogue::applySubscription(catalogue_, text.toStdString(), hosts_);
  if (update.error) throw links::SubscriptionFormatError(links::SubscriptionFormatError::Reason::kUnsupported);
  applyCatalogue(std::move(update.state));
  std::function<QCoro::Task<>()> keep = [this, text] { return keepSubscription(text); };
  subscriptionWrites_.run<void>(std::move(keep));
}

void VpnController::applyCatalogue(catalogue::CatalogueState state) {
  catalogue_ = std::move(state);
  groups_ = catalogue::groupServers(catalogue_.profiles, hosts_);
  std::vector<QString> pathKeys;
  for (const catalogue::ServerGroup& group : groups_) {
    for (const catalogue::ServerOption& option : group.options()) pathKeys.push_back(pathKeyOf(option));
  }
  stability_.setCatalogue(pathKeys);
  rememberSelection();
  emit changed();
}

QCoro::Task<> VpnController::keepSubscription(QString text) {
  if (secrets_ == nullptr) co_return;
  // A refused write keeps the text for the run and marks storage degraded;
  // it is never written in the clear.
  try {
    auto keeping =
        secrets::storeSecret(*secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy, text);
    co_await std::move(keeping);
  } catch (...) {
    recordUncaught(std::current_exception());
  }
}

void VpnController::clearSubscription() {
  catalogue_ = {};
  groups_.clear();
  preferences_.remove(kLegacySelectedKey);
  preferences_.remove(kSelectedDigestKey);
  preferences_.remove(kSelectedPathKey);
  emit changed();
  if (secrets_ != nullptr) {
    std::function<QCoro::Task<>()> forget = [this]() -> QCoro::Task<> {
      try {
        auto forgetting =
            secrets::forgetSecret(*secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy);
        co_await std::move(forgetting);
      } catch (...) {
        recordUncaught(std::current_exception());
      }
    };
    subscriptionWrites_.run<void>(std::move(forget));
  }
}

void VpnController::rememberSelection() {
  catalogue_.selection = catalogue::rememberSelection(groups_, catalogue_.selection);
  if (catalogue_.selection.link) preferences_.setString(kSelectedDigestKey, textDigest(*catalogue_.selection.link));
  if (catalogue_.selection.path) preferences_.setString(kSelectedPathKey, *catalogue_.selection.path);
}

QCoro::Task<> VpnController::bootstrap() {
  try {
    co_await platform_.initialize();
    coreReady_ = true;
  } catch (const std::exception& error) {
    debugLine(QStringLiteral("initializeVless did not answer: ") + QString::fromUtf8(error.what()));
    publish(VpnSnapshot::idle(VpnError::coreStartFailed));
  }
  co_await restore();
  bootstrapped_->finish();
  sweepIfDue();
  if (preferences_.getBool(kAutoconnectKey).value_or(false) &&
      snapshot_.state == VpnState::off) {
    if (!selected()) {
      debugLine(QStringLiteral("connect at start: no server selected, skipped"));
    } else if (co_await startupApproved()) {
      debugLine(QStringLiteral("connect at start: connecting"));
      co_await connect();
    } else {
      debugLine(QStringLiteral("connect at start: subscription not approved, skipped"));
    }
  }
}

QCoro::Task<bool> VpnController::startupApproved() {
  if (!startupApproval_ || secrets_ == nullptr) co_return true;
  const std::optional<QString> approved = co_await startupApproval_();
  if (!approved) co_return false;
  co_await subscriptionWrites_.drained();
  auto reading =
      secrets::readSecret(*secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy);
  std::optional<QString> stored;
  try {
    stored = co_await std::move(reading);
  } catch (...) {
    recordUncaught(std::current_exception());
  }
  co_return stored && textDigest(*stored) == *approved;
}

QCoro::Task<> VpnController::restore() {
  catalogue_.selection = {.link = std::nullopt,
                          .path = preferences_.getString(kSelectedPathKey),
                          .linkDigest = preferences_.getString(kSelectedDigestKey)};
  if (const std::optional<QString> legacy = preferences_.getString(kLegacySelectedKey)) {
    catalogue_.selection.linkDigest = textDigest(*legacy);
    preferences_.setString(kSelectedDigestKey, *catalogue_.selection.linkDigest);
    preferences_.remove(kLegacySelectedKey);
  }
  if (secrets_ != nullptr) {
    try {
      const std::optional<QString> text = co_await secrets::readSecret(
          *secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy);
      if (text && !text->isEmpty()) {
        catalogue::SubscriptionUpdate update =
            catalogue::applySubscription(catalogue_, text->toStdString(), hosts_);
        if (!update.error) applyCatalogue(std::move(update.state));
      }
    } catch (...) {
      // An unreadable store is not an empty one: nothing is rewritten, the
      // servers come back once it answers again.
      recordUncaught(std::current_exception());
    }
  }
  elevated_ = co_await platform_.isElevated();
  connectionMode_ = connectionModeFromName(preferences_.getString(kModeKey));
  debugLine(QStringLiteral("administrator rights: %1, mode: %2")
                .arg(elevated_.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"),
                     connectionModeName(effectiveMode())));
  emit changed();
}

QCoro::Task<> VpnController::connect() { return connectInternal(false); }

QCoro::Task<> VpnController::connectOnce(bool fromRecovery, bool& retryInProxyMode) {
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::started, {.stage = DiagnosticStage::connect});
  if (snapshot_.state != VpnState::off || pendingStop_.running()) co_return;
  if (!fromRecovery) {
    endRecoveryForUser();
    recoveryConnectGeneration_.reset();
  }
  const int generation = ++connectGeneration_;
  lastConnectGeneration_ = generation;
  stopRequested_ = false;
  const bool picked = std::exchange(userPickedServer_, false);
  if (!picked && autoServerOn() && probes_ != nullptr) {
    publish(VpnSnapshot::connectingWith(true));
    co_await chooseBeforeConnect();
    if (generation != connectGeneration_) co_return;
  }

  const links::ShareLinkEntry* chosen = selected();
  if (chosen == nullptr) {
    publish(VpnSnapshot::idle(VpnError::noServerSelected));
    co_return;
  }
  if (!coreReady_) {
    // The plugin may have come up late; one more try before giving up.
    try {
      co_await platform_.initialize();
      coreReady_ = true;
    } catch (const std::exception&) {
    }
    if (generation != connectGeneration_) co_return;
    if (!coreReady_) {
      publish(VpnSnapshot::idle(VpnError::coreNotReady));
      co_return;
    }
  }
  const links::ShareLinkEntry server = *chosen;
  const QString serverConfig = QString::fromStdString(server.config);
  publish(VpnSnapshot::connectingWith());

  try {
    const bool permitted = co_await platform_.requestPermission();
    if (generation != connectGeneration_) co_return;
    if (!permitted) {
      publish(VpnSnapshot::idle(VpnError::permissionDenied));
      co_return;
    }
    const bool tunnel = effectiveMode() == ConnectionMode::tunnel;
    if (!choosePortShift(serverConfig)) {
      publish(VpnSnapshot::idle(VpnError::connectFailed, QString::fromUtf8(kNoFreePorts)));
      co_return;
    }
    const std::optional<QString> nodeAddress = co_await resolveServerIpv4(serverConfig);
    if (generation != connectGeneration_) co_return;

    NativeTunOptions nativeTun;
    nativeTun.enabled = tunnel;
    if (nodeAddress) nativeTun.serverIp = nodeAddress->toStdString();
    StartRequest request;
    request.config = QString::fromStdString(
        prepareCoreConfig(server.config, portShift_, tunnel, nativeTun));
    request.remark = QString::fromStdString(server.remark);
    request.proxyOnly = !tunnel;
    fallbackConfig_.reset();
    if (tunnel) {
      fallbackConfig_ = QString::fromStdString(
          prepareCoreConfig(server.config, portShift_, true, NativeTunOptions{}));
    }
    bypassSubnets_.clear();
    connectingServer_ = server;
    if (fromRecovery) recoveryConnectGeneration_ = generation;
    co_await startNative(server, std::move(request), generation);
  } catch (const PlatformError& error) {
    debugLine(QStringLiteral("startVless did not answer: ") + QString::fromStdString(error.code()));
    if (generation != connectGeneration_) co_return;
    connectingServer_.reset();
    if (error.code() == kTunnelUnavailableCode && !tunnelUnavailable_) {
      tunnelUnavailable_ = true;
      publish(VpnSnapshot::idle());
      retryInProxyMode = true;
    } else {
      // The plugin's own reason: the person sees why, not a bare failure.
      publish(VpnSnapshot::idle(VpnError::connectFailed, QString::fromUtf8(error.what())));
    }
  } catch (const std::exception& error) {
    if (generation != connectGeneration_) co_return;
    debugLine(QStringLiteral("connect failed: ") + QString::fromUtf8(error.what()));
    connectingServer_.reset();
    publish(VpnSnapshot::idle(VpnError::connectFailed));
  }
}

QCoro::Task<> VpnController::connectInternal(bool fromRecovery) {
  bool retryInProxyMode = false;
  co_await connectOnce(fromRecovery, retryInProxyMode);
  if (!retryInProxyMode) co_return;
  // The same server again, without a second automatic choice.
  userPickedServer_ = true;
  co_await connectOnce(fromRecovery, retryInProxyMode);
}

QCoro::Task<> VpnController::chooseBeforeConnect() {
  // Optional: neither its time limit nor its failure stops the connect.
  try {
    QCoro::Task<bool> probing = probes_->runBoundedPreconnectProbe();
    if (!co_await std::move(probing)) {
      Diagnostics::current().record(
          DiagnosticSource::vpn, DiagnosticCode::timeout,
          {.stage = DiagnosticStage::connect,
           .error = std::make_exception_ptr(VpnTimeoutError("optional auto-selection deadline"))});
    }
  } catch (...) {
    Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::connect, .error = std::current_exception()});
  }
}

void VpnController::endRecoveryForUser() {
  ++recoveryEpoch_;
  cancelRecoveryCooldown();
  clearRecoveryDeadline();
  recoveryExhausted_ = false;
  attempts_.reset();
  triedLinks_.clear();
}

QCoro::Task<> VpnController::startNative(const links::ShareLinkEntry& server, StartRequest request,
                                         int generation) {
  auto call = std::make_shared<PendingCall>();
  pendingStart_ = call;
  std::exception_ptr failure;
  try {
    co_await platform_.startVless(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (pendingStart_ == call) pendingStart_.reset();
  call->finish(failure);
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const PlatformError& error) {
      const bool retryTun2Socks = error.code() == "NATIVE_TUN_START_FAILED" && fallbackConfig_;
      if (!retryTun2Socks || generation != connectGeneration_) throw;
    }
    // The built-in adapter failed: stop what is left and try the external tun2socks.
    ++suppressedDisconnects_;
    try {
      co_await platform_.stopVless();
    } catch (...) {
      --suppressedDisconnects_;
      if (generation != connectGeneration_) co_return;
      connectingServer_.reset();
      VpnSnapshot failed = VpnSnapshot::connectingWith();
      failed.error = VpnError::stopFailed;
      publish(failed);
      co_return;
    }
    --suppressedDisconnects_;
    if (generation != connectGeneration_) co_return;
    connectingServer_ = server;
    StartRequest fallback;
    fallback.config = *fallbackConfig_;
    fallback.remark = request.remark;
    fallback.proxyOnly = false;
    fallback.bypassSubnets = bypassSubnets_;
    co_await startNative(server, std::move(fallback), generation);
    co_return;
  }
  if (generation != connectGeneration_) co_return;
  armConnectionWatchdog(generation);
}

bool VpnController::choosePortShift(const QString& config) {
  const std::string text = config.toStdString();
  const std::optional<int> shift =
      firstFreeShift([&](int candidate) { return localPorts(text, candidate); });
  if (!shift) {
    debugLine(QStringLiteral("no free local ports found"));
    return false;
  }
  if (*shift > 0) debugLine(QStringLiteral("ports 10807/10808/10085 taken, shifting by %1").arg(*shift));
  portShift_ = *shift;
  return true;
}

QCoro::Task<std::optional<QString>> VpnController::resolveServerIpv4(const QString& config) {
  const std::optional<std::string> address = serverAddressOf(config.toStdString());
  if (!address || address->empty() || IsIpv4(QString::fromStdString(*address))) co_return std::nullopt;
  auto lookup = [](QString name) -> QCoro::Task<std::optional<QString>> {
    auto done = std::make_shared<detail::Completion>();
    auto result = std::make_shared<std::optional<QString>>();
    QHostInfo::lookupHost(name, done.get(), [done, result](const QHostInfo& info) {
      for (const QHostAddress& found : info.addresses()) {
        if (found.protocol() == QAbstractSocket::IPv4Protocol) {
          *result = found.toString();
          break;
        }
      }
      emit done->finished();
    });
    co_await qCoro(done.get(), &detail::Completion::finished);
    co_return *result;
  };
  const Bounded<std::optional<QString>> found =
      co_await withTimeout(lookup(QString::fromStdString(*address)), timings_.nameLookup);
  if (found.timedOut || found.error || !found.value) co_return std::nullopt;
  co_return *found.value;
}

void VpnController::armConnectionWatchdog(int generation) {
  connectWatchdog_.stop();
  QObject::disconnect(&connectWatchdog_, nullptr, this, nullptr);
  QObject::connect(&connectWatchdog_, &QTimer::timeout, this, [this, generation] { onWatchdog(generation); });
  connectWatchdog_.start(timings_.connectWatchdog);
}

void VpnController::onWatchdog(int generation) {
  if (generation != connectGeneration_ || snapshot_.state != VpnState::connecting ||
      snapshot_.stopPending) {
    return;
  }
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::timeout,
                                {.stage = DiagnosticStage::connect, .severity = DiagnosticSeverity::error});
  stopSilentStart(generation);
}

void VpnController::stopSilentStart(int generation) {
  auto run = [](VpnController* self, int g, int epoch, std::shared_ptr<recovery::Latch> disposal) -> QCoro::Task<> {
    co_await self->stopConnection();
    if (disposal->fired()) co_return;
    if (self->connectGeneration_ == g + 1 && self->snapshot_.state == VpnState::off && !self->snapshot_.error) {
      self->publish(VpnSnapshot::idle(VpnError::serverSilent));
      if (self->recoveryEpoch_ == epoch && self->autoReconnectOn()) self->startRecoveryAfterDrop();
    }
  };
  run(this, generation, recoveryEpoch_, disposal_);
}

void VpnController::onStatus(const StatusUpdate& update) {
  if (disposal_->fired() || update.state == NativeState::other) return;
  const bool connected = update.state == NativeState::connected;
  if (connected && stopRequested_) return;
  if (!connected && (pendingStop_.running() || suppressedDisconnects_ > 0 || pendingStart_)) return;

  if (connected) {
    VpnSnapshot next = snapshot_;
    next.upload = update.upload;
    next.download = update.download;
    next.duration = update.duration;
    if (!nativeConnected_) {
      nativeConnected_ = true;
      healthTicket_ = gate_.begin();
      gate_.markNativeConnected(healthTicket_);
      connectWatchdog_.stop();
      tunnelWatchdog_.arm(healthTicket_, [this](int ticket) { markTunnelUnverified(ticket); },
                          timings_.tunnelWatchdog);
      next.state = VpnState::connecting;
      next.error.reset();
      next.errorDetail.reset();
      next.trafficStalled = silence_.stalled();
      publish(next);
      verifyTunnel(healthTicket_);
      return;
    }
    if (healthTicket_ == gate_.ticket() && gate_.nativeConnected() && gate_.verified()) {
      next.state = VpnState::on;
      next.trafficStalled = silence_.stalled();
      publish(next);
    }
    return;
  }

  // An unrequested end: before CONNECTED (a start drop), of a connect that
  // recovery made, or of a session that was up — all say the server went silent.
  const bool recoveryDrop = !stopRequested_ && recoveryConnectGeneration_ == connectGeneration_;
  if (recoveryDrop) recoveryConnectGeneration_.reset();
  const bool unrequested = !stopRequested_ && snapshot_.state != VpnState::off;
  const bool startDrop = !stopRequested_ && snapshot_.state == VpnState::connecting && !nativeConnected_;
  if (suppressedDisconnects_ == 0 && (startDrop || (!stopRequested_ && snapshot_.state == VpnState::on))) {
    Diagnostics::current().record(DiagnosticSource::native, DiagnosticCode::failed,
                                  {.stage = startDrop ? DiagnosticStage::connect : DiagnosticStage::health});
  }
  connectWatchdog_.stop();
  nativeConnected_ = false;
  healthTicket_ = gate_.begin();
  tunnelWatchdog_.cancel();
  connectedServer_.reset();
  connectingServer_.reset();
  silence_.reset();
  if (watching_) {
    finishWatching(!stopRequested_);
    if (!stopRequested_) startRecoveryAfterDrop();
  }
  VpnSnapshot dropped;
  dropped.upload = update.upload;
  dropped.download = update.download;
  dropped.duration = update.duration;
  dropped.error = unrequested || recoveryDrop ? std::optional<VpnError>(VpnError::serverSilent) : snapshot_.error;
  publish(dropped);
  if (recoveryDrop && autoReconnectOn()) startRecoveryAfterDrop();
}

DiagnosticRoute VpnController::tunnelProbeRoute() const {
  return connectingServer_ || connectedServer_ ? DiagnosticRoute::direct : DiagnosticRoute::unknown;
}

QCoro::Task<> VpnController::verifyTunnel(int ticket) {
  const TunnelProbeResult result = co_await verifyTunnelHealth(
      gate_, ticket, tunnelProbe_, [this] { return nativeConnected_; }, timings_.tunnelProbeBudget);
  if (result.stale) co_return;
  if (result.verified) {
    tunnelWatchdog_.cancel();
    promoteConnected();
    Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::succeeded,
                                  {.stage = DiagnosticStage::health,
                                   .action = DiagnosticAction::tunnelProbe,
                                   .route = tunnelProbeRoute()});
    co_return;
  }
  const std::exception_ptr why =
      result.error == QStringLiteral("timeout")
          ? std::make_exception_ptr(VpnTimeoutError("tunnel probe deadline"))
          : std::make_exception_ptr(VpnStateError("tunnel probe unavailable"));
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed,
                                {.stage = DiagnosticStage::health,
                                 .error = why,
                                 .action = DiagnosticAction::tunnelProbe,
                                 .route = tunnelProbeRoute()});
  VpnSnapshot failed = snapshot_;
  failed.state = VpnState::connecting;
  failed.errorDetail = result.error;
  publish(failed);
}

void VpnController::markTunnelUnverified(int ticket) {
  if (ticket != gate_.ticket() || (gate_.nativeConnected() && gate_.verified()) ||
      snapshot_.state != VpnState::connecting) {
    return;
  }
  Diagnostics::current().record(
      DiagnosticSource::vpn, DiagnosticCode::timeout,
      {.stage = DiagnosticStage::health,
       .severity = DiagnosticSeverity::error,
       .error = std::make_exception_ptr(VpnTimeoutError("tunnel verification watchdog")),
       .action = DiagnosticAction::tunnelProbe,
       .route = tunnelProbeRoute()});
  stopSilentStart(connectGeneration_);
}

QCoro::Task<std::optional<int>> VpnController::ping() {
  try {
    co_return co_await platform_.connectedServerDelay(connectivityCheckUrl_);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<TunnelProbeResult> VpnController::measureTunnel(std::chrono::milliseconds limit) {
  const std::optional<int> pinged = co_await ping();
  if (pinged && isUsableDelay(*pinged)) co_return TunnelProbeResult{*pinged, QString()};
  // Proxy mode asks through the core's HTTP inbound; in tunnel mode the
  // system's routes already lead through the tunnel.
  probes::DirectProbeRequest request;
  request.url = QUrl(connectivityCheckUrl_);
  request.timeout = limit;
  if (effectiveMode() != ConnectionMode::tunnel) {
    const links::ShareLinkEntry* server = selected();
    if (server == nullptr) co_return TunnelProbeResult{-1, QStringLiteral("нет сервера")};
    request.proxyPort = static_cast<quint16>(effectiveSocksPort() + 1);
  }
  const probes::ProbeResult result = co_await probes::probeDirect(request);
  co_return TunnelProbeResult{result.delayMs, result.error.value_or(QString())};
}

void VpnController::promoteConnected() {
  if (!gate_.nativeConnected() || !gate_.verified()) return;
  recoveryConnectGeneration_.reset();
  clearRecoveryDeadline();
  recoveryExhausted_ = false;
  if (connectingServer_) connectedServer_ = connectingServer_;
  connectingServer_.reset();
  if (!watching_) {
    silence_.reset();
    startWatching();
  }
  VpnSnapshot next = snapshot_;
  next.state = VpnState::on;
  next.errorDetail.reset();
  next.trafficStalled = silence_.stalled();
  publish(next);
}

QCoro::Task<> VpnController::disconnect() {
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::started, {.stage = DiagnosticStage::disconnect});
  restartRequested_ = false;
  endRecoveryForUser();
  if (probes_ != nullptr) probes_->cancel();
  co_await stopConnection();
}

QCoro::Task<> VpnController::stopConnection() {
  co_await pendingStop_.run([this] { return disconnectNative(); });
}

QCoro::Task<> VpnController::disconnectNative() {
  const int generation = ++connectGeneration_;
  recoveryConnectGeneration_.reset();
  publish(VpnSnapshot::connectingWith(false, false, true));
  healthTicket_ = gate_.begin();
  connectWatchdog_.stop();
  tunnelWatchdog_.cancel();
  stopRequested_ = true;
  try {
    if (std::shared_ptr<PendingCall> start = pendingStart_) {
      if (!co_await PendingCall::waitFor(start, timings_.pendingStartWait)) {
        stopAfterLateNativeStart(start);
        throw PlatformError("TIMEOUT", "the start did not answer before the stop");
      }
    }
    const Bounded<void> stopped = co_await withTimeout(platform_.stopVless(), timings_.stopLimit);
    if (stopped.timedOut) throw PlatformError("TIMEOUT", "stopVless did not answer in time");
    if (stopped.error) std::rethrow_exception(stopped.error);
  } catch (const std::exception& error) {
    if (generation != connectGeneration_) co_return;
    debugLine(QStringLiteral("stopVless did not answer: ") + QString::fromUtf8(error.what()));
    Diagnostics::current().record(DiagnosticSource::native, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::disconnect, .error = std::current_exception()});
    VpnSnapshot failed = VpnSnapshot::connectingWith();
    failed.error = VpnError::stopFailed;
    publish(failed);
    co_return;
  }
  if (generation != connectGeneration_) co_return;
  nativeConnected_ = false;
  connectedServer_.reset();
  connectingServer_.reset();
  finishWatching(false);
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::stopped, {.stage = DiagnosticStage::disconnect});
  publish(VpnSnapshot::idle());
}

void VpnController::stopAfterLateNativeStart(std::shared_ptr<PendingCall> call) {
  if (lateStartWatch_ == call) return;
  lateStartWatch_ = call;
  auto run = [](VpnController* self, std::shared_ptr<PendingCall> late, int connectSeen) -> QCoro::Task<> {
    co_await PendingCall::waitFor(late, std::chrono::hours(1));
    co_await self->pendingStop_.wait();
    if (self->lateStartWatch_ != late) co_return;
    self->lateStartWatch_.reset();
    // A connect that began after the stop owns the core now: leave it alone.
    if (self->lastConnectGeneration_ != connectSeen) co_return;
    co_await self->stopConnection();
  };
  run(this, call, lastConnectGeneration_);
}

QCoro::Task<> VpnController::select(QString link) {
  cancelRecoveryCooldown();
  if (catalogue_.selection.link == link) co_return;
  const bool active = snapshot_.state != VpnState::off || nativeConnected_;
  ++selectionGeneration_;
  userPickedServer_ = true;
  catalogue_.selection.link = link;
  if (!active && snapshot_.error == VpnError::serverSilent) publish(VpnSnapshot::idle());
  rememberSelection();
  emit changed();
  if (pendingRestart_.running()) {
    co_await pendingRestart_.wait();
    co_return;
  }
  if (!active) co_return;
  restartRequested_ = true;
  co_await pendingRestart_.run([this] { return restartSelected(); });
  restartRequested_ = false;
}

QCoro::Task<> VpnController::restartSelected() {
  while (restartRequested_) {
    co_await stopConnection();
    if (!restartRequested_ || snapshot_.error) co_return;
    const int seen = selectionGeneration_;
    userPickedServer_ = true;
    co_await connectInternal(false);
    if (seen == selectionGeneration_) co_return;
  }
}

void VpnController::selectAutomatically(const QString& link, int seenSelectionGeneration) {
  if (seenSelectionGeneration != selectionGeneration_ || userPickedServer_ || nativeConnected_ ||
      snapshot_.stopPending) {
    return;
  }
  cancelRecoveryCooldown();
  catalogue_.selection.link = link;
  rememberSelection();
  emit changed();
}

QCoro::Task<> VpnController::setConnectionMode(ConnectionMode mode) {
  if (mode == connectionMode_) co_return;
  connectionMode_ = mode;
  preferences_.setString(kModeKey, connectionModeName(mode));
  emit changed();
  if (snapshot_.state == VpnState::on) {
    co_await disconnect();
    co_await connect();
  }
}

QCoro::Task<> VpnController::reconnectForRoutingPolicyChange() {
  if (snapshot_.state != VpnState::on) co_return;
  co_await disconnect();
  co_await connect();
}

QCoro::Task<bool> VpnController::restartElevated() {
  if (snapshot_.state != VpnState::off) {
    const Bounded<void> stopped = co_await withTimeout(disconnect(), timings_.restartElevatedStop);
    if (stopped.timedOut || stopped.error) debugLine(QStringLiteral("the stop before a restart failed"));
  }
  co_return co_await platform_.restartElevated();
}

QCoro::Task<std::optional<QString>> VpnController::coreVersion() { return platform_.coreVersion(); }

}  // namespace orvantis::vpn

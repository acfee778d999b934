/*
 * Drives one VPN connection from the choice of a server through the native start to verified
 * traffic and the stop, publishing each step as a snapshot. A native "connected" report opens a
 * gate ticket, and the state turns to on after a probe through the tunnel has passed for that
 * ticket. One watchdog covers a core that stays silent, another a tunnel that stays unverified.
 * Connects and native stops each raise connectGeneration_, so a coroutine that was suspended can
 * compare its own number and leave when something newer has taken over. Unrequested drops and
 * stalls feed the recovery run.
 */
#include "app/core/vpn/vpn_controller.h"

#include "app/core/bypass/bypass_apps_controller.h"
#include "app/core/bypass/bypass_hosts_controller.h"
#include "app/core/bypass/bypass_resolution.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/preference_keys.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/probes/direct_probe.h"
#include "app/core/probes/probe_controller.h"
#include "app/core/probes/tunnel_measure.h"
#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/recovery/auto_server_controller.h"
#include "app/core/adblock/adblock_settings.h"
#include "app/core/vpn/adblock_plan.h"
#include "app/core/vpn/kill_switch_controller.h"
#include "app/core/vpn/preconnect_choice.h"
#include "app/core/vpn/start_plan.h"
#include "app/core/vpn/vpn_errors.h"
#include "app/core/vpn_config/local_ports.h"

namespace orvantis::vpn {
namespace {

constexpr char kModeKey[] = "orvantis.windows.mode";
// Tells the person that the local ports are taken by another program. Goes out as the detail of
// connectFailed when planning fails.
constexpr char kNoFreePorts[] = "локальные порты заняты другой программой";
// The plugin's answer to a tunnel start in a build without a tunnel.
constexpr char kTunnelUnavailableCode[] = "TUNNEL_UNAVAILABLE";

}  // namespace

// Collaborators are pointers that may be null, and the code checks them before use. measurements_
// is built from catalogue_ and watch_ from measurements_, so the class must keep declaring them in
// that order. The lambdas handed to watch_ read tunnelProbe_ when called, which is why it can be
// set in the body.
VpnController::VpnController(PreferencesStore& preferences, CorePlatform& platform, VpnTimings timings,
                             ServiceHosts hosts, secrets::SecretContext* secrets, VpnCollaborators collaborators)
    : preferences_(preferences),
      platform_(platform),
      timings_(timings),
      autoReconnect_(collaborators.autoReconnect),
      autoServer_(collaborators.autoServer),
      probes_(collaborators.probes),
      killSwitch_(collaborators.killSwitch),
      bypassHosts_(collaborators.bypassHosts),
      bypassApps_(collaborators.bypassApps),
      catalogue_(preferences, std::move(hosts), secrets),
      measurements_(preferences, catalogue_, collaborators.telemetry),
      watch_(measurements_,
             {.connectionOn = [this] { return connectionOn(); },
              .socksPort = [this] { return effectiveSocksPort(); },
              .probe = [this](std::chrono::milliseconds limit) { return tunnelProbe_(limit); }},
             timings.watch),
      recovery_(*this, {.deadline = timings.recoveryDeadline,
                        .cooldown = timings.recoveryCooldown,
                        .probeChainWait = timings.recoveryProbeChainWait,
                        .routeProbeLimit = timings.routeProbeLimit,
                        .attempts = timings.attempts}) {
  connectWatchdog_.setSingleShot(true);
  tunnelProbe_ = [this](std::chrono::milliseconds limit) { return measureTunnel(limit); };
  QObject::connect(&platform_, &CorePlatform::status, this, &VpnController::onStatus);
  // measurements_ hears of the new catalogue before changed goes out, so listeners that read back
  // on the signal find it already told.
  QObject::connect(&catalogue_, &ServerCatalogue::replaced, this, [this] {
    measurements_.catalogueReplaced();
    emit changed();
  });
  QObject::connect(&catalogue_, &ServerCatalogue::cleared, this, &VpnController::changed);
  QObject::connect(&watch_, &SessionWatch::stalledChanged, this, [this](bool stalled) {
    VpnSnapshot next = snapshot_;
    next.trafficStalled = stalled;
    next.stopPending = false;
    publish(next);
  });
  // A stall alone only marks the snapshot; recovery starts when the watch also reports silence
  // during the stall.
  QObject::connect(&watch_, &SessionWatch::silentWhileStalled, &recovery_, &RecoveryRun::recoverFromStall);
  if (autoReconnect_ != nullptr) {
    // Switching automatic reconnection off ends any recovery in progress.
    QObject::connect(autoReconnect_, &recovery::StoredSwitch::changed, this, [this](bool on) {
      if (!on) recovery_.cancel();
    });
  }
  // Paired with bind(nullptr) in the destructor, so the probe controller does not keep a pointer
  // to a destroyed object.
  if (probes_ != nullptr) probes_->bind(this);
  // Created before bootstrap() is queued, so ready() has something to wait for even when it is
  // called first.
  bootstrapped_ = std::make_shared<PendingCall>();
  // On the next turn of the event loop: whoever built the controller can
  // finish wiring it (the start-up approval) before the start-up reads it.
  QTimer::singleShot(0, this, [this] { bootstrap(); });
}

// Detached work ends first: its coroutines capture this and ask gone() to learn that the
// controller went away while they waited.
VpnController::~VpnController() {
  work_.end();
  if (probes_ != nullptr) probes_->bind(nullptr);
  connectWatchdog_.stop();
  tunnelWatchdog_.cancel();
}

// A missing collaborator counts as switched off, here and in autoServerOn().
bool VpnController::autoReconnectOn() const { return autoReconnect_ != nullptr && autoReconnect_->on(); }

bool VpnController::autoServerOn() const { return autoServer_ != nullptr && autoServer_->on(); }

// Resumes once bootstrap() has restored the stored state, which is before the kill switch is
// reconciled and before a connect at start. The hour is an upper bound; running out of it is not
// reported to the caller.
QCoro::Task<> VpnController::ready() { co_await PendingCall::waitFor(bootstrapped_, std::chrono::hours(1)); }

// The one place here that replaces snapshot_. An equal snapshot emits nothing, so callers may
// publish without checking for a change. proxyFallback is computed anew each time: a value set by
// the caller is overwritten, and it is false while the state is off.
void VpnController::publish(VpnSnapshot snapshot) {
  snapshot.proxyFallback = snapshot.state != VpnState::off && tunnelFallsBackToProxy();
  if (snapshot == snapshot_) return;
  snapshot_ = std::move(snapshot);
  emit changed();
}

// A failed initialize() does not end the start-up: the stored servers and mode are restored all
// the same, and coreReady_ stays false so that connectOnce() tries the core once more.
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
  // Before anything connects: with the kill switch on nothing leaves the
  // computer until a tunnel is verified; with it off a block an earlier run
  // left goes. The screens do not wait for it.
  if (killSwitch_ != nullptr) {
    co_await killSwitch_->reconcile(effectiveMode() == ConnectionMode::tunnel, mode_.elevated.value_or(false));
  }
  // Not awaited, so a connect at start does not wait for the sweep to finish.
  sweepIfDue();
  // The waits above give the person time to connect by hand, hence the check for off.
  // connectOnce() checks again after the wait for approval. A missing preference counts as no.
  if (preferences_.getBool(kAutoconnectKey).value_or(false) && snapshot_.state == VpnState::off) {
    if (!selected()) {
      debugLine(QStringLiteral("connect at start: no server selected, skipped"));
    } else if (co_await catalogue_.startupApproved()) {
      debugLine(QStringLiteral("connect at start: connecting"));
      co_await connect();
    } else {
      debugLine(QStringLiteral("connect at start: subscription not approved, skipped"));
    }
  }
}

QCoro::Task<> VpnController::restore() {
  co_await catalogue_.restore();
  mode_.elevated = co_await platform_.isElevated();
  mode_.chosen = connectionModeFromName(preferences_.getString(kModeKey));
  debugLine(QStringLiteral("administrator rights: %1, mode: %2")
                .arg(mode_.elevated.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"),
                     connectionModeName(effectiveMode())));
  emit changed();
}

QCoro::Task<> VpnController::connect() { return connectInternal(false); }

// One attempt, up to the core's answer to the start. Returning does not mean connected: the state
// on comes later through onStatus() and verifyTunnel(). retryInProxyMode is set when the platform
// has no tunnel; it lives in the frame of connectInternal(), which awaits this call, so the
// reference stays valid.
QCoro::Task<> VpnController::connectOnce(bool fromRecovery, bool& retryInProxyMode) {
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::started, {.stage = DiagnosticStage::connect});
  if (snapshot_.state != VpnState::off || pendingStop_.running()) co_return;
  // A connect by the person ends a running recovery. One made by recovery must skip this, or it
  // would end its own run.
  if (!fromRecovery) {
    endRecoveryForUser();
    recoveryConnectGeneration_.reset();
  }
  // The number this attempt compares after its waits. If it holds 5 and a stop raises the counter
  // to 6 meanwhile, the attempt leaves without publishing over the stop. lastConnectGeneration_
  // moves with connects only, so stopAfterLateNativeStart() can tell a newer connect from a stop.
  const int generation = ++connectGeneration_;
  lastConnectGeneration_ = generation;
  stopRequested_ = false;
  throughTun2Socks_ = false;
  // Read and cleared in one step: a server picked by hand suppresses the automatic choice for this
  // connect, not for later ones.
  const bool picked = std::exchange(userPickedServer_, false);
  if (!picked && autoServerOn() && probes_ != nullptr) {
    publish(VpnSnapshot::connectingWith(true));
    co_await chooseBeforeConnect(*probes_);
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
  // A copy, because the catalogue behind the pointer may change during the waits below.
  const links::ShareLinkEntry server = *chosen;
  publish(VpnSnapshot::connectingWith());

  try {
    const bool permitted = co_await platform_.requestPermission();
    if (generation != connectGeneration_) co_return;
    if (!permitted) {
      publish(VpnSnapshot::idle(VpnError::permissionDenied));
      co_return;
    }
    const RoutingPolicy policy = routingPolicy();
    QStringList directNetworks;
    // With the kill switch in effect the list stays empty, so bypassed hosts get no direct
    // networks; the bypassed apps are still passed to the plan.
    if (!policy.killSwitchOn && !policy.bypassHosts.isEmpty()) {
      // Looked up while the network is still direct.
      directNetworks = co_await bypass::resolveBypassNetworks(policy.bypassHosts, bypass::lookUpIpv4Addresses);
      if (generation != connectGeneration_) co_return;
    }
    // The policy as read before the lookup. promoteConnected() compares it with the current one,
    // so a setting changed at any point since then leads to a reconnect.
    connectPolicy_ = policy;
    QCoro::Task<std::variant<StartPlan, StartPlanFailure>> planning = planStart(
        server, effectiveMode(),
        {.nameLookup = timings_.nameLookup,
         .routing = {
             .directNetworks = directNetworks, .directApps = policy.bypassApps, .killSwitchOn = policy.killSwitchOn}});
    std::variant<StartPlan, StartPlanFailure> planned = co_await std::move(planning);
    if (generation != connectGeneration_) co_return;
    if (std::holds_alternative<StartPlanFailure>(planned)) {
      publish(VpnSnapshot::idle(VpnError::connectFailed, QString::fromUtf8(kNoFreePorts)));
      co_return;
    }
    StartPlan plan = std::get<StartPlan>(std::move(planned));
    // If ad blocking cannot be applied to the plan, the connect ends with an error instead of
    // starting without it.
    if (!applyAdBlockToPlan(plan, preferences_)) {
      publish(VpnSnapshot::idle(VpnError::adBlockUnavailable));
      co_return;
    }
    // Needed from here on by effectiveSocksPort(), since the plan may have moved the local ports
    // away from the configured ones.
    portShift_ = plan.portShift;
    fallbackStart_ = std::move(plan.fallback);
    // Set before the start, because a connected status may arrive while startVless() is still
    // pending, and promoteConnected() takes the server from here.
    connectingServer_ = server;
    // Marks this generation as recovery's own, so onStatus() can tell when such a connect drops
    // and start recovery again.
    if (fromRecovery) recoveryConnectGeneration_ = generation;
    co_await startNative(server, std::move(plan.request), generation);
  } catch (const PlatformError& error) {
    debugLine(QStringLiteral("startVless did not answer: ") + QString::fromStdString(error.code()));
    // Checked before any cleanup: a newer attempt may already have stored its own server in
    // connectingServer_.
    if (generation != connectGeneration_) co_return;
    connectingServer_.reset();
    // The flag is remembered, so this branch is taken once. The same code on a later attempt falls
    // through to a plain error, which keeps the retry from looping.
    if (error.code() == kTunnelUnavailableCode && !mode_.tunnelUnavailable) {
      mode_.tunnelUnavailable = true;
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

// Makes at most two attempts. The second follows only when the first found no tunnel, and what it
// writes to retryInProxyMode is no longer read.
QCoro::Task<> VpnController::connectInternal(bool fromRecovery) {
  bool retryInProxyMode = false;
  co_await connectOnce(fromRecovery, retryInProxyMode);
  if (!retryInProxyMode) co_return;
  // The change of mode reaches the kill switch before the second attempt starts anything.
  co_await followModeWithKillSwitch();
  // The same server again, without a second automatic choice.
  userPickedServer_ = true;
  co_await connectOnce(fromRecovery, retryInProxyMode);
}

void VpnController::endRecoveryForUser() { recovery_.endForUser(); }

// Starts the core and, when the built-in adapter fails and the plan holds a fallback, stops it and
// calls itself with the fallback request. Other failures are rethrown for connectOnce() to report.
// server is a reference into the caller's frame and must outlive the call.
QCoro::Task<> VpnController::startNative(const links::ShareLinkEntry& server, StartRequest request, int generation) {
  auto call = std::make_shared<PendingCall>();
  // Visible while the start is unanswered: disconnectNative() waits for it, and onStatus() ignores
  // disconnected updates as long as it is set.
  pendingStart_ = call;
  // The exception is kept and handled further down because co_await is not allowed inside a catch
  // block.
  std::exception_ptr failure;
  try {
    co_await platform_.startVless(request);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared only when it is still this call, as a later start may have put its own there. Waiters
  // hold their own shared pointer, so finish() still reaches them.
  if (pendingStart_ == call) pendingStart_.reset();
  call->finish(failure);
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const PlatformError& error) {
      const bool retryTun2Socks = error.code() == "NATIVE_TUN_START_FAILED" && fallbackStart_;
      if (!retryTun2Socks || generation != connectGeneration_) throw;
      debugLine(QStringLiteral("the built-in tunnel adapter failed (%1), trying tun2socks")
                    .arg(QString::fromUtf8(error.what())));
    }
    // The built-in adapter failed: stop what is left and try the external tun2socks.
    ++suppressedDisconnects_;
    // While suppressedDisconnects_ is above zero, onStatus() drops disconnected updates, so this
    // internal stop is not taken for a server that went silent. Both the failing and the normal
    // path must lower the counter again.
    try {
      co_await platform_.stopVless();
    } catch (...) {
      --suppressedDisconnects_;
      if (generation != connectGeneration_) co_return;
      connectingServer_.reset();
      // Not published as idle: the core may still be running after a failed stop.
      VpnSnapshot failed = VpnSnapshot::connectingWith();
      failed.error = VpnError::stopFailed;
      publish(failed);
      co_return;
    }
    --suppressedDisconnects_;
    if (generation != connectGeneration_) co_return;
    connectingServer_ = server;
    // Emptying fallbackStart_ limits the recursion to one level: the nested call finds no fallback
    // and rethrows its failure.
    StartRequest fallback = *std::exchange(fallbackStart_, std::nullopt);
    co_await startNative(server, std::move(fallback), generation);
    if (generation == connectGeneration_) {
      throughTun2Socks_ = true;
      emit changed();
    }
    co_return;
  }
  if (generation != connectGeneration_) co_return;
  // Timed from the core's answer, so a slow startVless() does not use up the time allowed for the
  // connected status.
  armConnectionWatchdog(generation);
}

// The earlier handler is disconnected because its lambda carries an old generation; without that,
// handlers would pile up and all run on one timeout.
void VpnController::armConnectionWatchdog(int generation) {
  connectWatchdog_.stop();
  QObject::disconnect(&connectWatchdog_, nullptr, this, nullptr);
  QObject::connect(&connectWatchdog_, &QTimer::timeout, this, [this, generation] { onWatchdog(generation); });
  connectWatchdog_.start(timings_.connectWatchdog);
}

// Does nothing when a newer connect or stop has taken over, when the state has moved on from
// connecting, or when a stop is already pending.
void VpnController::onWatchdog(int generation) {
  if (generation != connectGeneration_ || snapshot_.state != VpnState::connecting || snapshot_.stopPending) {
    return;
  }
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::timeout,
                                {.stage = DiagnosticStage::connect, .severity = DiagnosticSeverity::error});
  stopSilentStart(generation);
}

// Stops a connection that gave no sign of life, then reports it as serverSilent. The stop itself
// raises the generation by one, so a start of 5 must now read 6; any other number means something
// else stepped in and the result is left alone. Recovery starts only if its epoch is still the one
// read before the stop.
void VpnController::stopSilentStart(int generation) {
  const int epoch = recovery_.epoch();
  work_.launch([this, generation, epoch](DetachedWork::Gone gone) -> QCoro::Task<> {
    co_await stopConnection();
    if (gone()) co_return;
    if (connectGeneration_ == generation + 1 && snapshot_.state == VpnState::off && !snapshot_.error) {
      publish(VpnSnapshot::idle(VpnError::serverSilent));
      if (recovery_.epoch() == epoch && autoReconnectOn()) recovery_.start();
    }
  });
}

void VpnController::onStatus(const StatusUpdate& update) {
  if (update.state == NativeState::other) return;
  const bool connected = update.state == NativeState::connected;
  // A connected update after a stop request is a late one and must not open a new session.
  if (connected && stopRequested_) return;
  // These disconnects are expected: a stop, the switch to tun2socks or an unanswered start is in
  // progress, and the coroutine running it reports the outcome.
  if (!connected && (pendingStop_.running() || suppressedDisconnects_ > 0 || pendingStart_)) return;

  if (connected) {
    VpnSnapshot next = snapshot_;
    next.upload = update.upload;
    next.download = update.download;
    next.duration = update.duration;
    // The first connected update opens the session; later ones only bring traffic figures. The
    // fresh ticket voids any result of an earlier session, and the tunnel watchdog takes over from
    // the connect watchdog.
    if (!nativeConnected_) {
      nativeConnected_ = true;
      healthTicket_ = gate_.begin();
      gate_.markNativeConnected(healthTicket_);
      connectWatchdog_.stop();
      tunnelWatchdog_.arm(
          healthTicket_, [this](int ticket) { markTunnelUnverified(ticket); }, timings_.tunnelWatchdog);
      // Still connecting: the core is up, but nothing has shown yet that traffic passes.
      next.state = VpnState::connecting;
      next.error.reset();
      next.errorDetail.reset();
      next.trafficStalled = watch_.stalled();
      publish(next);
      // Not awaited, and last on purpose: verifyTunnel() works on snapshot_, so the snapshot above
      // must be published first.
      verifyTunnel(healthTicket_);
      return;
    }
    // Until the probe has passed, the figures of later updates are not published.
    if (healthTicket_ == gate_.ticket() && gate_.nativeConnected() && gate_.verified()) {
      next.state = VpnState::on;
      next.trafficStalled = watch_.stalled();
      publish(next);
    }
    return;
  }

  // An unrequested end: before CONNECTED (a start drop), of a connect that
  // recovery made, or of a session that was up — all say the server went silent.
  const bool recoveryDrop = !stopRequested_ && recoveryConnectGeneration_ == connectGeneration_;
  // Cleared so that one drop of a recovery connect is counted once. The flags around this line
  // must be computed before the resets below, which clear nativeConnected_.
  if (recoveryDrop) recoveryConnectGeneration_.reset();
  const bool unrequested = !stopRequested_ && snapshot_.state != VpnState::off;
  const bool startDrop = !stopRequested_ && snapshot_.state == VpnState::connecting && !nativeConnected_;
  if (suppressedDisconnects_ == 0 && (startDrop || (!stopRequested_ && snapshot_.state == VpnState::on))) {
    Diagnostics::current().record(DiagnosticSource::native, DiagnosticCode::failed,
                                  {.stage = startDrop ? DiagnosticStage::connect : DiagnosticStage::health});
  }
  connectWatchdog_.stop();
  nativeConnected_ = false;
  // A new ticket makes a probe still running for the lost session come back stale.
  healthTicket_ = gate_.begin();
  tunnelWatchdog_.cancel();
  connectedServer_.reset();
  connectingServer_.reset();
  watch_.resetSilence();
  if (killSwitch_ != nullptr) killSwitch_->tunnelDropped();
  // promoteConnected() starts the watch, so this branch concerns a session that had been verified.
  if (watch_.watching()) {
    watch_.finish(!stopRequested_);
    if (!stopRequested_) recovery_.start();
  }
  VpnSnapshot dropped;
  dropped.upload = update.upload;
  dropped.download = update.download;
  dropped.duration = update.duration;
  // A drop nobody asked for reads as serverSilent; otherwise the error already shown is kept, not
  // wiped by the update.
  dropped.error = unrequested || recoveryDrop ? std::optional<VpnError>(VpnError::serverSilent) : snapshot_.error;
  publish(dropped);
  if (recoveryDrop && autoReconnectOn()) recovery_.start();
}

DiagnosticRoute VpnController::tunnelProbeRoute() const {
  return connectingServer_ || connectedServer_ ? DiagnosticRoute::direct : DiagnosticRoute::unknown;
}

// Probes the tunnel for one ticket and acts on the outcome. A stale result is dropped without a
// trace, since a newer session or a stop owns the state by then.
QCoro::Task<> VpnController::verifyTunnel(int ticket) {
  const TunnelProbeResult result = co_await verifyTunnelHealth(
      gate_, ticket, tunnelProbe_, [this] { return nativeConnected_; }, timings_.tunnelProbeBudget);
  if (result.stale) co_return;
  if (result.verified) {
    tunnelWatchdog_.cancel();
    promoteConnected();
    Diagnostics::current().record(
        DiagnosticSource::vpn, DiagnosticCode::succeeded,
        {.stage = DiagnosticStage::health, .action = DiagnosticAction::tunnelProbe, .route = tunnelProbeRoute()});
    co_return;
  }
  const std::exception_ptr why = result.probe.failure == probes::ProbeFailure::timeout
                                     ? std::make_exception_ptr(VpnTimeoutError("tunnel probe deadline"))
                                     : std::make_exception_ptr(VpnStateError("tunnel probe unavailable"));
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed,
                                {.stage = DiagnosticStage::health,
                                 .error = why,
                                 .action = DiagnosticAction::tunnelProbe,
                                 .route = tunnelProbeRoute()});
  // A failed probe does not stop the connection: the state stays connecting with the reason shown,
  // and the tunnel watchdog, still armed, ends it. With a budget of 9 s and a watchdog of 12 s, a
  // run that uses its whole budget shows the reason for about 3 s.
  VpnSnapshot failed = snapshot_;
  failed.state = VpnState::connecting;
  failed.errorDetail = failureText(result.probe);
  publish(failed);
}

// Called by the tunnel watchdog. An outdated ticket, a verified tunnel or a state other than
// connecting means there is nothing left to give up on.
void VpnController::markTunnelUnverified(int ticket) {
  if (ticket != gate_.ticket() || (gate_.nativeConnected() && gate_.verified()) ||
      snapshot_.state != VpnState::connecting) {
    return;
  }
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::timeout,
                                {.stage = DiagnosticStage::health,
                                 .severity = DiagnosticSeverity::error,
                                 .error = std::make_exception_ptr(VpnTimeoutError("tunnel verification watchdog")),
                                 .action = DiagnosticAction::tunnelProbe,
                                 .route = tunnelProbeRoute()});
  stopSilentStart(connectGeneration_);
}

// Turns every failure into an empty result, so measureTunnel() can go on to its own probe.
QCoro::Task<std::optional<int>> VpnController::ping() {
  try {
    co_return co_await platform_.connectedServerDelay(measurements_.checkUrl());
  } catch (...) {
    co_return std::nullopt;
  }
}

// Asks the core for its delay first; a real request is made only when that gives no usable figure.
QCoro::Task<TunnelProbeResult> VpnController::measureTunnel(std::chrono::milliseconds limit) {
  const std::optional<int> pinged = co_await ping();
  if (pinged && isUsableDelay(*pinged)) co_return TunnelProbeResult{.probe = {.delayMs = *pinged}};
  // In tunnel mode the system's routes already lead through the tunnel;
  // proxy mode asks through the core's HTTP inbound.
  const QUrl url(measurements_.checkUrl());
  QCoro::Task<probes::ProbeResult> probing =
      effectiveMode() == ConnectionMode::tunnel
          ? probes::probeDirect({.url = url, .timeout = limit})
          : probes::measureTunnel(url, selected() ? std::optional(effectiveSocksPort()) : std::nullopt, limit);
  probes::ProbeResult result = co_await std::move(probing);
  co_return TunnelProbeResult{.probe = std::move(result)};
}

// Turns a verified session into state on. Clearing recoveryConnectGeneration_ makes a later drop
// count as the loss of a live session, not as a failed recovery connect.
void VpnController::promoteConnected() {
  if (!gate_.nativeConnected() || !gate_.verified()) return;
  recoveryConnectGeneration_.reset();
  recovery_.sessionVerified();
  if (connectingServer_) connectedServer_ = connectingServer_;
  connectingServer_.reset();
  if (killSwitch_ != nullptr) killSwitch_->tunnelVerified();
  // A watch already running is left as it is, so its record of the session is not restarted.
  if (!watch_.watching()) {
    watch_.resetSilence();
    watch_.start(connectedServer_ ? measurements_.describeLink(QString::fromStdString(connectedServer_->url))
                                  : std::nullopt);
  }
  VpnSnapshot next = snapshot_;
  next.state = VpnState::on;
  next.errorDetail.reset();
  next.trafficStalled = watch_.stalled();
  publish(next);
  if (routingPolicy() != connectPolicy_) {
    debugLine(QStringLiteral("routing changed while connecting: reconnecting"));
    // Launched as detached work because this function is no coroutine and cannot wait for the stop
    // and the new connect.
    work_.launch([this](DetachedWork::Gone gone) -> QCoro::Task<> {
      if (!gone()) co_await reconnectForRoutingPolicyChange();
    });
  }
}

// The stop asked for from outside: it also ends a pending restart, recovery and running probes.
// Internal callers that must keep those alive use stopConnection().
QCoro::Task<> VpnController::disconnect() {
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::started, {.stage = DiagnosticStage::disconnect});
  restartRequested_ = false;
  endRecoveryForUser();
  if (probes_ != nullptr) probes_->cancel();
  co_await stopConnection();
}

// Running through pendingStop_ is what lets connectOnce() refuse to start, and onStatus() ignore
// disconnects, until the stop has ended.
QCoro::Task<> VpnController::stopConnection() {
  co_await pendingStop_.run([this] { return disconnectNative(); });
}

QCoro::Task<> VpnController::disconnectNative() {
  // Raised before anything else, so a connect suspended at one of its waits finds itself outdated
  // when it resumes.
  const int generation = ++connectGeneration_;
  recoveryConnectGeneration_.reset();
  publish(VpnSnapshot::connectingWith(false, false, true));
  healthTicket_ = gate_.begin();
  connectWatchdog_.stop();
  tunnelWatchdog_.cancel();
  stopRequested_ = true;
  // Armed before the core goes, so the stop opens no gap.
  if (killSwitch_ != nullptr) co_await killSwitch_->stopping();
  try {
    // The stop waits for an unanswered start first. If that takes too long, a follow-up stop is
    // scheduled for when the start does answer, and this one fails through the same path as an
    // unanswered stopVless().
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
    // nativeConnected_ and connectedServer_ are left untouched on failure, as the core may still
    // be up.
    VpnSnapshot failed = VpnSnapshot::connectingWith();
    failed.error = VpnError::stopFailed;
    publish(failed);
    co_return;
  }
  if (generation != connectGeneration_) co_return;
  // Cleared here because onStatus() ignores the disconnected update while the stop is running.
  nativeConnected_ = false;
  connectedServer_.reset();
  connectingServer_.reset();
  watch_.finish(false);
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::stopped, {.stage = DiagnosticStage::disconnect});
  publish(VpnSnapshot::idle());
  // Comes after the idle snapshot, so the state already reads off when measurements_ is told.
  measurements_.connectionStopped();
}

// Waits for a start that outlived its stop and then stops the core again, so it does not stay up
// unasked.
void VpnController::stopAfterLateNativeStart(std::shared_ptr<PendingCall> call) {
  // One watcher per start: repeated stops during the same pending start add no second one.
  if (lateStartWatch_ == call) return;
  lateStartWatch_ = call;
  const int connectSeen = lastConnectGeneration_;
  work_.launch([this, call, connectSeen](DetachedWork::Gone gone) -> QCoro::Task<> {
    co_await PendingCall::waitFor(call, std::chrono::hours(1));
    if (gone()) co_return;
    // This is launched from inside a stop, so that stop has to end before another can begin.
    co_await pendingStop_.wait();
    if (gone() || lateStartWatch_ != call) co_return;
    lateStartWatch_.reset();
    // A connect that began after the stop owns the core now: leave it alone.
    if (lastConnectGeneration_ != connectSeen) co_return;
    co_await stopConnection();
  });
}

QCoro::Task<> VpnController::select(QString link) {
  recovery_.cancelCooldown();
  if (catalogue_.selectedLink() == link) co_return;
  // Read before the selection changes; it decides whether the new server needs a restart or just
  // waits for the next connect.
  const bool active = snapshot_.state != VpnState::off || nativeConnected_;
  ++selectionGeneration_;
  userPickedServer_ = true;
  catalogue_.select(link);
  // The silence was that of the previous server, so the error goes with it.
  if (!active && snapshot_.error == VpnError::serverSilent) publish(VpnSnapshot::idle());
  emit changed();
  // The running restart notices the raised selectionGeneration_ and goes round again, so this call
  // only waits for it.
  if (pendingRestart_.running()) {
    co_await pendingRestart_.wait();
    co_return;
  }
  if (!active) co_return;
  restartRequested_ = true;
  co_await pendingRestart_.run([this] { return restartSelected(); });
  restartRequested_ = false;
}

// Repeats until the connect that finished belongs to the latest selection. If the counter reads 4
// before the connect and 5 after it, another server was picked meanwhile and the loop stops and
// connects again. disconnect() ends it by clearing restartRequested_, and a stop that left an
// error ends it too.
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

// Applies a server chosen by the program, unless the person has picked one since that choice
// began, or the core is connected or stopping. selectionGeneration_ stays as it is, because it
// counts picks by hand.
void VpnController::selectAutomatically(const QString& link, int seenSelectionGeneration) {
  if (seenSelectionGeneration != selectionGeneration_ || userPickedServer_ || nativeConnected_ ||
      snapshot_.stopPending) {
    return;
  }
  recovery_.cancelCooldown();
  catalogue_.select(link);
  emit changed();
}

QCoro::Task<> VpnController::setConnectionMode(ConnectionMode mode) {
  if (mode == mode_.chosen) co_return;
  mode_.chosen = mode;
  preferences_.setString(kModeKey, connectionModeName(mode));
  emit changed();
  co_await followModeWithKillSwitch();
  // The mode goes into the start plan, so a live session has to be stopped and started again to
  // follow it.
  if (snapshot_.state == VpnState::on) {
    co_await disconnect();
    co_await connect();
  }
}

QCoro::Task<> VpnController::reconnectForRoutingPolicyChange() {
  // Runs as detached work, so the session may have ended since it was launched.
  if (snapshot_.state != VpnState::on) co_return;
  co_await disconnect();
  co_await connect();
}

QCoro::Task<bool> VpnController::restartElevated() {
  if (snapshot_.state != VpnState::off) {
    // The wait is bounded, and a stop that fails or takes too long is only logged: the restart
    // goes ahead either way.
    const Bounded<void> stopped = co_await withTimeout(disconnect(), timings_.restartElevatedStop);
    if (stopped.timedOut || stopped.error) debugLine(QStringLiteral("the stop before a restart failed"));
  }
  co_return co_await platform_.restartElevated();
}

QCoro::Task<std::optional<QString>> VpnController::coreVersion() { return platform_.coreVersion(); }

// Measurements, recovery and watching.

QCoro::Task<> VpnController::sweepIfDue() {
  // Passed as a function, so the state is read when the sweep asks and not when it is set up.
  return measurements_.sweepIfDue([this] { return snapshot_.state == VpnState::off; });
}

// Gathers the settings a running session depends on, so that two of these can be compared to
// detect a change. Missing collaborators give empty lists and a kill switch that is off.
RoutingPolicy VpnController::routingPolicy() const {
  return {.bypassHosts = bypassHosts_ != nullptr ? bypassHosts_->entries() : QStringList(),
          .bypassApps = bypassApps_ != nullptr ? bypassApps_->paths() : QStringList(),
          .killSwitchOn = killSwitch_ != nullptr && killSwitch_->inEffect(),
          .adBlock = preferences_.getValue(QString::fromLatin1(adblock::kAdBlockPreferenceKey))};
}

QCoro::Task<> VpnController::followModeWithKillSwitch() {
  if (killSwitch_ == nullptr) co_return;
  co_await killSwitch_->tunnelChanged(effectiveMode() == ConnectionMode::tunnel, snapshot_.state != VpnState::off);
}

// The configured port plus the shift of the last plan: 1080 with a shift of 3 gives 1083. Without
// a selected server it is 0.
int VpnController::effectiveSocksPort() const {
  const links::ShareLinkEntry* server = selected();
  return server == nullptr ? 0 : socksPortOf(server->config) + portShift_;
}

QCoro::Task<> VpnController::connectForRecovery() {
  // Makes connectOnce() skip the automatic choice, so recovery connects to the server selected at
  // that moment.
  userPickedServer_ = true;
  co_await connectInternal(true);
}

}  // namespace orvantis::vpn

// Recovery after a drop: servers are probed one at a time and the first that
// answers is connected, within three attempts after growing pauses and one
// deadline for the whole cycle; a cooldown may start one more cycle.

#include <map>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/core/vpn/vpn_errors.h"

namespace orvantis::vpn {

void VpnController::startRecoveryAfterDrop() {
  if (!autoReconnectOn() || recoveryExhausted_ || recoveryRunningEpoch_ == recoveryEpoch_) return;
  auto run = [](VpnController* self, std::shared_ptr<recovery::Latch> disposal) -> QCoro::Task<> {
    // The run belongs to this epoch: once a user action moved on, a new
    // recovery may start while this one is still winding down.
    const int epoch = self->recoveryEpoch_;
    self->recoveryRunningEpoch_ = epoch;
    self->armRecoveryDeadline();
    try {
      co_await self->runRecoveryAfterDrop();
    } catch (...) {
      if (!disposal->fired()) {
        Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed,
                                      {.error = std::current_exception()});
      }
    }
    if (!disposal->fired() && self->recoveryRunningEpoch_ == epoch) self->recoveryRunningEpoch_.reset();
  };
  run(this, disposal_);
}

// Starts the cycle's time limit once; later calls while it runs change nothing. A signal that has
// already fired also blocks restarting until clearRecoveryDeadline drops it.
void VpnController::armRecoveryDeadline() {
  if (deadlineTimer_.isActive()) return;
  if (!deadlineSignal_) {
    deadlineSignal_ = std::make_shared<recovery::Latch>();
  } else if (deadlineSignal_->fired()) {
    return;
  }
  deadlineClock_.start();
  // Time already counted shortens the new wait: a limit of 60000 ms with 20000 ms spent leaves
  // 40000, and an overspent limit is clamped to 0.
  const qint64 left = timings_.recoveryDeadline.count() - deadlineSpentMs_;
  deadlineTimer_.start(std::chrono::milliseconds(std::max<qint64>(0, left)));
}

void VpnController::onRecoveryDeadline() {
  if (!deadlineSignal_) return;
  if (deadlineClock_.isValid()) deadlineSpentMs_ += deadlineClock_.elapsed();
  deadlineClock_.invalidate();
  recoveryExhausted_ = true;
  deadlineSignal_->fire();
  // The new epoch disowns the running recovery: its checks after each wait compare against the old
  // number and make it return without publishing.
  const int epoch = ++recoveryEpoch_;
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::timeout,
                                {.severity = DiagnosticSeverity::error,
                                 .error = std::make_exception_ptr(VpnTimeoutError("recovery cycle deadline"))});
  auto run = [](VpnController* self, int epoch, std::shared_ptr<recovery::Latch> disposal) -> QCoro::Task<> {
    co_await self->stopConnection();
    if (disposal->fired()) co_return;
    // The error is published only if nothing advanced the epoch during the stop and the tunnel
    // really went off. A stopFailed error stays visible, as it tells the user to retry the
    // disconnect.
    if (self->recoveryEpoch_ == epoch && self->snapshot_.state == VpnState::off &&
        self->snapshot_.error != VpnError::stopFailed) {
      self->publish(VpnSnapshot::idle(VpnError::serverSilent));
    }
  };
  run(this, epoch, disposal_);
}

void VpnController::clearRecoveryDeadline() {
  deadlineTimer_.stop();
  deadlineClock_.invalidate();
  deadlineSpentMs_ = 0;
  // The member is emptied before the latch fires, so waiters are released while the next
  // armRecoveryDeadline creates a fresh latch for the new cycle.
  if (std::shared_ptr<recovery::Latch> signal = std::exchange(deadlineSignal_, nullptr)) signal->fire();
}

QCoro::Task<> VpnController::runRecoveryAfterDrop() {
  if (!autoReconnectOn()) co_return;
  const std::shared_ptr<recovery::Latch> disposal = disposal_;
  const std::shared_ptr<recovery::Latch> deadline = deadlineSignal_;
  const bool sessionEnded = sessionStart_.isValid();
  if (sessionEnded) {
    attempts_.sessionEnded(std::chrono::microseconds(sessionStart_.nsecsElapsed() / 1000));
    sessionStart_.invalidate();
  }
  const int epoch = recoveryEpoch_;
  int selection = selectionGeneration_;
  if (attempts_.count() == 0) {
    triedLinks_.clear();
  } else if (!sessionEnded && catalogue_.selection.link) {
    // The last attempt never reached a verified session.
    triedLinks_.insert(*catalogue_.selection.link);
  }

  while (true) {
    if (!attempts_.canTryAgain()) {
      debugLine(QStringLiteral("recovery: attempts spent, pausing before a new cycle"));
      recoveryExhausted_ = true;
      clearRecoveryDeadline();
      Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed);
      publish(VpnSnapshot::idle(VpnError::serverSilent));
      scheduleRecoveryCooldown();
      co_return;
    }
    QCoro::Task<bool> pause = recovery::firstOf({disposal, deadline}, attempts_.pauseBeforeNext());
    co_await std::move(pause);
    if (disposal->fired()) co_return;
    const bool userConnecting = snapshot_.state == VpnState::connecting && !snapshot_.recovering;
    if (recoveryEpoch_ != epoch || selectionGeneration_ != selection || snapshot_.state == VpnState::on ||
        userConnecting || !autoReconnectOn()) {
      co_return;
    }

    if (probeChain_ && !probeChain_->fired()) {
      QCoro::Task<bool> chain =
          recovery::firstOf({probeChain_, deadline, disposal}, timings_.recoveryProbeChainWait);
      const bool ended = co_await std::move(chain);
      if (disposal->fired() || recoveryEpoch_ != epoch) co_return;
      if (!ended) {
        recoveryExhausted_ = true;
        clearRecoveryDeadline();
        publish(VpnSnapshot::idle(VpnError::serverSilent));
        co_return;
      }
    }

    const probes::StabilityMap stability = stability_.local();
    const int connectSeen = connectGeneration_;
    const auto owns = [this, disposal, epoch, selection, connectSeen] {
      if (disposal->fired()) return false;
      const bool userConnecting = snapshot_.state == VpnState::connecting && !snapshot_.recovering;
      return recoveryEpoch_ == epoch && selectionGeneration_ == selection && connectGeneration_ == connectSeen &&
             snapshot_.state != VpnState::on && !userConnecting && autoReconnectOn();
    };
    if (!owns()) co_return;

    publish(VpnSnapshot::connectingWith(true, true));
    std::map<QString, QString> configs;
    std::vector<recovery::RecoveryRoute> routes;
    for (const catalogue::ServerGroup& group : groups_) {
      for (const catalogue::ServerOption& option : group.options()) {
        if (!configs.emplace(option.id(), QString::fromStdString(option.link().config)).second) continue;
        const auto record = stability.find(pathKeyOf(option));
        const bool hasSessions = record != stability.end() && record->second.sessions > 0;
        routes.push_back({option.id(), hasSessions ? static_cast<double>(record->second.stalls) /
                                                         record->second.sessions
                                                   : 0.0});
      }
    }
    std::optional<QString> found;
    if (owns()) {
      const std::function<bool()> goOn = owns;
      QCoro::Task<std::optional<QString>> search = recovery::findRecoveryRoute(
          catalogue_.selection.link, triedLinks_, goOn,
          [this, configs, goOn, deadline](const QString& link) {
            const auto config = configs.find(link);
            return probeRouteUnlessEnded(config == configs.end() ? QString() : config->second, goOn, deadline);
          },
          std::move(routes), timings_.routeProbeLimit);
      found = co_await std::move(search);
    }
    if (!owns()) co_return;
    publish(VpnSnapshot::idle());

    if (!found) {
      attempts_.countAttempt();
      Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed, {.stage = DiagnosticStage::health});
      publish(VpnSnapshot::idle(VpnError::serverSilent));
      continue;
    }

    Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::started, {.stage = DiagnosticStage::connect});
    const int selectionBefore = selectionGeneration_;
    const bool alreadySelected = catalogue_.selection.link == *found;
    QCoro::Task<> selecting = select(*found);
    co_await std::move(selecting);
    if (disposal->fired()) co_return;
    if (catalogue_.selection.link != *found || selectionGeneration_ != selectionBefore + (alreadySelected ? 0 : 1) ||
        recoveryEpoch_ != epoch || connectGeneration_ != connectSeen) {
      co_return;
    }
    selection = selectionGeneration_;

    attempts_.countAttempt();
    userPickedServer_ = true;
    QCoro::Task<> connecting = connectInternal(true);
    co_await std::move(connecting);
    if (disposal->fired() || recoveryEpoch_ != epoch) co_return;
    if (snapshot_.state == VpnState::on || !snapshot_.error || snapshot_.error == VpnError::stopFailed) co_return;

    // The start failed at once: the next server, after its pause.
    triedLinks_.insert(*found);
    co_await stopConnection();
    if (disposal->fired() || snapshot_.error == VpnError::stopFailed) co_return;
  }
}

// Bounds one probe by disposal and the cycle deadline, with -1 standing for no usable delay.
QCoro::Task<int> VpnController::probeRouteUnlessEnded(QString config, std::function<bool()> owns,
                                                      std::shared_ptr<recovery::Latch> deadline) {
  QCoro::Task<int> probing = probeRecoveryRoute(std::move(config), std::move(owns));
  QCoro::Task<int> bounded = recovery::valueUnless(std::move(probing), {disposal_, std::move(deadline)}, -1);
  co_return co_await std::move(bounded);
}

// Each call swaps in its own latch and waits for the previous one, forming a queue. Ownership is
// checked after the wait, so probes queued for a run that has ended finish without measuring.
QCoro::Task<int> VpnController::probeRecoveryRoute(QString config, std::function<bool()> owns) {
  // Strictly one recovery probe at a time, in the order asked.
  const std::shared_ptr<recovery::Latch> previous = std::exchange(probeChain_, std::make_shared<recovery::Latch>());
  const std::shared_ptr<recovery::Latch> own = probeChain_;
  if (previous) {
    QCoro::Task<bool> waiting = recovery::firstOf({previous});
    co_await std::move(waiting);
  }
  int delay = -1;
  if (owns() && !config.isEmpty()) {
    try {
      delay = co_await measureDelay(std::move(config));
    } catch (...) {
      delay = -1;
    }
  }
  // Fires the local copy, since probeChain_ may already hold the latch of a later probe.
  own->fire();
  co_return delay;
}

void VpnController::scheduleRecoveryCooldown() {
  if (cooldownTimer_.isActive() || disposal_->fired() || !autoReconnectOn() || snapshot_.state != VpnState::off ||
      pendingStop_.running()) {
    return;
  }
  // Records the counters and link at the start of the wait, so that onRecoveryCooldown can detect
  // anything done in between.
  cooldownSeen_ = {recoveryEpoch_, selectionGeneration_, connectGeneration_, catalogue_.selection.link};
  cooldownTimer_.start(timings_.recoveryCooldown);
}

void VpnController::onRecoveryCooldown() {
  const CooldownSeen now{recoveryEpoch_, selectionGeneration_, connectGeneration_, catalogue_.selection.link};
  if (now.recoveryEpoch != cooldownSeen_.recoveryEpoch ||
      now.selectionGeneration != cooldownSeen_.selectionGeneration ||
      now.connectGeneration != cooldownSeen_.connectGeneration || now.selectedLink != cooldownSeen_.selectedLink ||
      snapshot_.state != VpnState::off || pendingStop_.running() || !autoReconnectOn()) {
    return;
  }
  attempts_.reset();
  triedLinks_.clear();
  recoveryExhausted_ = false;
  startRecoveryAfterDrop();
}

}  // namespace orvantis::vpn

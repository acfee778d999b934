#include "app/core/vpn/recovery_run.h"

#include <map>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/vpn/vpn_errors.h"

namespace orvantis::vpn {

RecoveryRun::RecoveryRun(RecoveryHost& host, RecoveryTimings timings)
    : host_(host), timings_(timings), attempts_(timings.attempts) {
  deadlineTimer_.setSingleShot(true);
  cooldownTimer_.setSingleShot(true);
  QObject::connect(&deadlineTimer_, &QTimer::timeout, this, &RecoveryRun::onDeadline);
  QObject::connect(&cooldownTimer_, &QTimer::timeout, this, &RecoveryRun::onCooldown);
}

RecoveryRun::~RecoveryRun() {
  work_.end();
  ++epoch_;
  cooldownTimer_.stop();
  deadlineTimer_.stop();
  if (deadlineSignal_) deadlineSignal_->fire();
}

void RecoveryRun::cancel() {
  ++epoch_;
  cancelCooldown();
}

void RecoveryRun::endForUser() {
  ++epoch_;
  cancelCooldown();
  clearDeadline();
  exhausted_ = false;
  attempts_.reset();
  triedLinks_.clear();
}

void RecoveryRun::sessionVerified() {
  clearDeadline();
  exhausted_ = false;
}

void RecoveryRun::start() {
  if (!host_.autoReconnectOn() || exhausted_ || runningEpoch_ == epoch_) return;
  work_.launch([this](DetachedWork::Gone gone) -> QCoro::Task<> {
    // The run belongs to this epoch: once a user action moved on, a new
    // recovery may start while this one is still winding down.
    const int epoch = epoch_;
    runningEpoch_ = epoch;
    armDeadline();
    try {
      co_await run();
    } catch (...) {
      if (!gone()) {
        Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed,
                                      {.error = std::current_exception()});
      }
    }
    if (!gone() && runningEpoch_ == epoch) runningEpoch_.reset();
  });
}

void RecoveryRun::recoverFromStall() {
  if (!host_.autoReconnectOn() || stallRecoveryInFlight_ || !host_.sessionUp()) return;
  stallRecoveryInFlight_ = true;
  const int epoch = epoch_;
  const int selection = host_.selectionGeneration();
  work_.launch([this, epoch, selection](DetachedWork::Gone gone) -> QCoro::Task<> {
    co_await host_.stopConnection();
    if (gone()) co_return;
    stallRecoveryInFlight_ = false;
    if (epoch == epoch_ && selection == host_.selectionGeneration() && host_.snapshot().state == VpnState::off &&
        !host_.snapshot().error) {
      start();
    }
  });
}

void RecoveryRun::armDeadline() {
  if (deadlineTimer_.isActive()) return;
  if (!deadlineSignal_) {
    deadlineSignal_ = std::make_shared<Latch>();
  } else if (deadlineSignal_->fired()) {
    return;
  }
  deadlineClock_.start();
  const qint64 left = timings_.deadline.count() - deadlineSpentMs_;
  deadlineTimer_.start(std::chrono::milliseconds(std::max<qint64>(0, left)));
}

void RecoveryRun::onDeadline() {
  if (!deadlineSignal_) return;
  if (deadlineClock_.isValid()) deadlineSpentMs_ += deadlineClock_.elapsed();
  deadlineClock_.invalidate();
  exhausted_ = true;
  deadlineSignal_->fire();
  const int epoch = ++epoch_;
  Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::timeout,
                                {.severity = DiagnosticSeverity::error,
                                 .error = std::make_exception_ptr(VpnTimeoutError("recovery cycle deadline"))});
  work_.launch([this, epoch](DetachedWork::Gone gone) -> QCoro::Task<> {
    co_await host_.stopConnection();
    if (gone()) co_return;
    if (epoch_ == epoch && host_.snapshot().state == VpnState::off && host_.snapshot().error != VpnError::stopFailed) {
      host_.publish(VpnSnapshot::idle(VpnError::serverSilent));
    }
  });
}

void RecoveryRun::clearDeadline() {
  deadlineTimer_.stop();
  deadlineClock_.invalidate();
  deadlineSpentMs_ = 0;
  if (std::shared_ptr<Latch> signal = std::exchange(deadlineSignal_, nullptr)) signal->fire();
}

QCoro::Task<> RecoveryRun::run() {
  if (!host_.autoReconnectOn()) co_return;
  const std::shared_ptr<Latch> disposal = work_.disposal();
  const std::shared_ptr<Latch> deadline = deadlineSignal_;
  const std::optional<std::chrono::microseconds> sessionLength = host_.takeSessionLength();
  if (sessionLength) attempts_.sessionEnded(*sessionLength);
  const int epoch = epoch_;
  int selection = host_.selectionGeneration();
  if (attempts_.count() == 0) {
    triedLinks_.clear();
  } else if (const std::optional<QString> current = host_.selectedLink(); !sessionLength && current) {
    // The last attempt never reached a verified session.
    triedLinks_.insert(*current);
  }

  while (true) {
    if (!attempts_.canTryAgain()) {
      debugLine(QStringLiteral("recovery: attempts spent, pausing before a new cycle"));
      exhausted_ = true;
      clearDeadline();
      Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed);
      host_.publish(VpnSnapshot::idle(VpnError::serverSilent));
      scheduleCooldown();
      co_return;
    }
    QCoro::Task<bool> pause = firstOf({disposal, deadline}, attempts_.pauseBeforeNext());
    co_await std::move(pause);
    if (disposal->fired()) co_return;
    const auto userConnecting = [this] {
      return host_.snapshot().state == VpnState::connecting && !host_.snapshot().recovering;
    };
    if (epoch_ != epoch || host_.selectionGeneration() != selection || host_.snapshot().state == VpnState::on ||
        userConnecting() || !host_.autoReconnectOn()) {
      co_return;
    }

    if (probeChain_ && !probeChain_->fired()) {
      QCoro::Task<bool> chain = firstOf({probeChain_, deadline, disposal}, timings_.probeChainWait);
      const bool ended = co_await std::move(chain);
      if (disposal->fired() || epoch_ != epoch) co_return;
      if (!ended) {
        exhausted_ = true;
        clearDeadline();
        host_.publish(VpnSnapshot::idle(VpnError::serverSilent));
        co_return;
      }
    }

    const int connectSeen = host_.connectGeneration();
    const auto owns = [this, disposal, epoch, selection, connectSeen, userConnecting] {
      if (disposal->fired()) return false;
      return epoch_ == epoch && host_.selectionGeneration() == selection && host_.connectGeneration() == connectSeen &&
             host_.snapshot().state != VpnState::on && !userConnecting() && host_.autoReconnectOn();
    };
    if (!owns()) co_return;

    host_.publish(VpnSnapshot::connectingWith(true, true));
    std::map<QString, QString> configs;
    std::vector<recovery::RecoveryRoute> routes;
    for (RecoveryCandidate& candidate : host_.recoveryCandidates()) {
      routes.push_back({candidate.link, candidate.stallRatio});
      configs.emplace(std::move(candidate.link), std::move(candidate.config));
    }
    std::optional<QString> found;
    if (owns()) {
      const std::function<bool()> goOn = owns;
      QCoro::Task<std::optional<QString>> search = recovery::findRecoveryRoute(
          host_.selectedLink(), triedLinks_, goOn,
          [this, configs, goOn, deadline](const QString& link) {
            const auto config = configs.find(link);
            return probeRouteUnlessEnded(config == configs.end() ? QString() : config->second, goOn, deadline);
          },
          std::move(routes), timings_.routeProbeLimit);
      found = co_await std::move(search);
    }
    if (!owns()) co_return;
    host_.publish(VpnSnapshot::idle());

    if (!found) {
      attempts_.countAttempt();
      Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed, {.stage = DiagnosticStage::health});
      host_.publish(VpnSnapshot::idle(VpnError::serverSilent));
      continue;
    }

    Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::started, {.stage = DiagnosticStage::connect});
    const int selectionBefore = host_.selectionGeneration();
    const bool alreadySelected = host_.selectedLink() == *found;
    QCoro::Task<> selecting = host_.select(*found);
    co_await std::move(selecting);
    if (disposal->fired()) co_return;
    if (host_.selectedLink() != *found || host_.selectionGeneration() != selectionBefore + (alreadySelected ? 0 : 1) ||
        epoch_ != epoch || host_.connectGeneration() != connectSeen) {
      co_return;
    }
    selection = host_.selectionGeneration();

    attempts_.countAttempt();
    QCoro::Task<> connecting = host_.connectForRecovery();
    co_await std::move(connecting);
    if (disposal->fired() || epoch_ != epoch) co_return;
    const VpnSnapshot& after = host_.snapshot();
    if (after.state == VpnState::on || !after.error || after.error == VpnError::stopFailed) co_return;

    // The start failed at once: the next server, after its pause.
    triedLinks_.insert(*found);
    co_await host_.stopConnection();
    if (disposal->fired() || host_.snapshot().error == VpnError::stopFailed) co_return;
  }
}

QCoro::Task<int> RecoveryRun::probeRouteUnlessEnded(QString config, std::function<bool()> owns,
                                                    std::shared_ptr<Latch> deadline) {
  QCoro::Task<int> probing = probeRoute(std::move(config), std::move(owns));
  QCoro::Task<int> bounded = valueUnless(std::move(probing), {work_.disposal(), std::move(deadline)}, -1);
  co_return co_await std::move(bounded);
}

QCoro::Task<int> RecoveryRun::probeRoute(QString config, std::function<bool()> owns) {
  // Strictly one recovery probe at a time, in the order asked.
  const std::shared_ptr<Latch> previous = std::exchange(probeChain_, std::make_shared<Latch>());
  const std::shared_ptr<Latch> own = probeChain_;
  if (previous) {
    QCoro::Task<bool> waiting = firstOf({previous});
    co_await std::move(waiting);
  }
  int delay = -1;
  if (owns() && !config.isEmpty()) {
    try {
      delay = co_await host_.measureDelay(std::move(config));
    } catch (...) {
      delay = -1;
    }
  }
  own->fire();
  co_return delay;
}

void RecoveryRun::scheduleCooldown() {
  if (cooldownTimer_.isActive() || work_.disposal()->fired() || !host_.autoReconnectOn() ||
      host_.snapshot().state != VpnState::off || host_.stopping()) {
    return;
  }
  cooldownSeen_ = {epoch_, host_.selectionGeneration(), host_.connectGeneration(), host_.selectedLink()};
  cooldownTimer_.start(timings_.cooldown);
}

void RecoveryRun::onCooldown() {
  const CooldownSeen now{epoch_, host_.selectionGeneration(), host_.connectGeneration(), host_.selectedLink()};
  if (now != cooldownSeen_ || host_.snapshot().state != VpnState::off || host_.stopping() || !host_.autoReconnectOn()) {
    return;
  }
  attempts_.reset();
  triedLinks_.clear();
  exhausted_ = false;
  start();
}

}  // namespace orvantis::vpn

/*
 * wait takes its answer from the stored members, not from the signal, so settling before or during
 * the wait gives the same result.
 */
#include "app/core/account/startup_profile_gate.h"

#include <QCoroSignal>

namespace orvantis::account {

void GroupStartupProfileGate::settle(std::optional<QString> digest) {
  if (settled_) return;
  settled_ = true;
  // Stored before the latch fires, so a resumed waiter already finds the digest.
  digest_ = std::move(digest);
  done_.fire();
}

QCoro::Task<std::optional<QString>> GroupStartupProfileGate::wait(std::chrono::milliseconds limit) {
  if (!settled_) co_await qCoro(&done_, &Latch::firedNow, limit);
  co_return settled_ ? digest_ : std::nullopt;
}

}  // namespace orvantis::account

/*
 * Plays the plugin's side of a connection from a script. Each start is counted and recorded before
 * its outcome is decided, then succeeds, fails with a set code, or waits in a queue that is
 * answered oldest first. Status events go out as signals, independent of any start.
 */
#include "tests/app/core/vpn/scripted_core_platform.h"

#include <QCoroTimer>

namespace orvantis::vpn::testing {

QCoro::Task<> ScriptedCorePlatform::initialize() {
  ++initializeCalls;
  if (!initializeSucceeds) throw PlatformError("UNAVAILABLE", "the plugin is not there");
  co_return;
}

QCoro::Task<bool> ScriptedCorePlatform::requestPermission() { co_return permission; }

QCoro::Task<> ScriptedCorePlatform::startVless(StartRequest request) {
  ++startCalls;
  starts.push_back(std::move(request));
  if (holdStarts_) {
    // The queue and the suspended coroutine share ownership, so the entry can be popped and its
    // error code still read after the wait.
    auto held = std::make_shared<HeldStart>();
    held_.push_back(held);
    co_await qCoro(&held->answered, &Latch::firedNow);
    if (held->errorCode != nullptr) throw PlatformError(held->errorCode, "held start refused");
    co_return;
  }
  if (startError != nullptr) throw PlatformError(startError, "start refused");
}

QCoro::Task<> ScriptedCorePlatform::stopVless() {
  ++stopCalls;
  // A real stop answers later, from the plugin's operation thread.
  co_await QCoro::sleepFor(std::chrono::milliseconds(10));
}

void ScriptedCorePlatform::answerStart(const char* errorCode) {
  if (held_.empty()) return;
  std::shared_ptr<HeldStart> held = held_.front();
  held_.pop_front();
  // Set before the latch fires, because the waiting start reads it on resuming.
  held->errorCode = errorCode;
  held->done = true;
  held->answered.fire();
}

void ScriptedCorePlatform::sendStatus(NativeState state, std::int64_t upload, std::int64_t download) {
  StatusUpdate update;
  update.state = state;
  update.upload = upload;
  update.download = download;
  emit status(update);
}

}  // namespace orvantis::vpn::testing

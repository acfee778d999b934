#pragma once
// A plugin stand-in for the controller tests whose event order a real core
// cannot produce on demand: starts can be held and answered later, status
// events are sent by the test, every call is counted.

#include <QCoroSignal>

#include <deque>
#include <memory>

#include "app/core/foundation/latch.h"
#include "app/core/vpn/core_platform.h"

namespace orvantis::vpn::testing {

class ScriptedCorePlatform : public CorePlatform {
  Q_OBJECT

 public:
  QCoro::Task<> initialize() override;
  QCoro::Task<bool> requestPermission() override;
  QCoro::Task<> startVless(StartRequest request) override;
  QCoro::Task<> stopVless() override;
  QCoro::Task<std::optional<QString>> coreVersion() override { co_return QStringLiteral("Xray 1.8.0"); }
  QCoro::Task<bool> isElevated() override { co_return elevated; }
  QCoro::Task<bool> restartElevated() override { co_return false; }

  // Holds every following start until `answerStart`.
  void holdStarts() { holdStarts_ = true; }
  // Answers the oldest held start: success, or an error with `code`.
  void answerStart(const char* errorCode = nullptr);
  void sendStatus(NativeState state, std::int64_t upload = 0, std::int64_t download = 0);

  bool initializeSucceeds = true;
  bool permission = true;
  bool elevated = false;
  const char* startError = nullptr;  // every start fails with this code when set
  int initializeCalls = 0;
  int startCalls = 0;
  int stopCalls = 0;
  std::vector<StartRequest> starts;

 private:
  struct HeldStart {
    Latch answered;
    const char* errorCode = nullptr;
    bool done = false;
  };
  bool holdStarts_ = false;
  std::deque<std::shared_ptr<HeldStart>> held_;
};

}  // namespace orvantis::vpn::testing

// Watching and recovery of the connection with shortened time limits,
// driven through a scripted plugin. No server answers a recovery probe here
// (no measurement core is configured), so every attempt fails and the limits
// of the cycle show: three attempts, the deadline, the cooldown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/core/foundation/preferences_store.h"
#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/vpn/vpn_controller.h"
#include "tests/app/core/vpn/sample_servers.h"
#include "tests/app/core/vpn/scripted_core_platform.h"
#include "tests/support/event_loop_waits.h"

namespace orvantis::vpn {
namespace {

using orvantis::testing::spin;
using orvantis::testing::spinUntil;

using namespace std::chrono_literals;
using testing::ScriptedCorePlatform;

using testing::kAmsterdam;
using testing::kBerlin;

class VpnRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    preferences = std::make_unique<PreferencesStore>(folder.filePath("preferences.json"));
    autoReconnect = std::make_unique<recovery::AutoReconnectController>(*preferences);
    autoReconnect->set(true);
  }
  static VpnTimings Fast() {
    VpnTimings t;
    t.connectWatchdog = 2s;
    t.stopLimit = 500ms;
    t.tunnelProbeBudget = 300ms;
    t.tunnelWatchdog = 1s;
    t.watch.sample = 40ms;
    t.attempts = {.firstPause = 60ms, .secondPause = 90ms, .laterPause = 120ms};
    t.recoveryDeadline = 5s;
    t.recoveryCooldown = 400ms;
    return t;
  }
  VpnController& Make(VpnTimings timings = Fast()) {
    controller = std::make_unique<VpnController>(*preferences, platform, timings, ServiceHosts{}, nullptr,
                                                 VpnCollaborators{.autoReconnect = autoReconnect.get()});
    QCoro::waitFor(controller->ready());
    controller->setProbeCore(QString());  // every recovery probe fails at once
    controller->setSubscription(kAmsterdam + '\n' + kBerlin);
    controller->setTunnelProbe([this](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
      co_return TunnelProbeResult{.probe = probeDelay > 0 ? probes::ProbeResult{.delayMs = probeDelay}
                                                          : probes::ProbeResult::failed(probes::ProbeFailure::network)};
    });
    QObject::connect(controller.get(), &VpnController::changed, [this] {
      const bool recovering = controller->snapshot().recovering;
      if (recovering && !wasRecovering) ++recoveryRounds;
      wasRecovering = recovering;
    });
    return *controller;
  }
  void ConnectVerified() {
    QCoro::waitFor(controller->connect());
    platform.sendStatus(NativeState::connected);
    ASSERT_TRUE(spinUntil([&] { return Now().state == VpnState::on; }));
  }
  const VpnSnapshot& Now() const { return controller->snapshot(); }

  QTemporaryDir folder;
  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<recovery::AutoReconnectController> autoReconnect;
  ScriptedCorePlatform platform;
  std::unique_ptr<VpnController> controller;
  int probeDelay = 42;
  int recoveryRounds = 0;  // searches for a server, one per attempt
  bool wasRecovering = false;
};

TEST_F(VpnRecoveryTest, ThreeSilentSamplesMarkTheTrafficStalledUntilOneAnswers) {
  autoReconnect->set(false);  // without recovery the session stays up, marked
  Make();
  ConnectVerified();
  probeDelay = -1;
  ASSERT_TRUE(spinUntil([&] { return Now().trafficStalled; }));
  EXPECT_EQ(Now().state, VpnState::on);
  spin(200ms);
  EXPECT_EQ(platform.stopCalls, 0);
  probeDelay = 42;
  EXPECT_TRUE(spinUntil([&] { return !Now().trafficStalled; }));
  const auto stability = controller->localStability();
  ASSERT_EQ(stability.size(), 1u);
  EXPECT_GE(stability.begin()->second.stalls, 3);
}

TEST_F(VpnRecoveryTest, AStalledSessionIsStoppedAndRecoveryStarts) {
  Make();
  ConnectVerified();
  probeDelay = -1;
  ASSERT_TRUE(spinUntil([&] { return recoveryRounds > 0; }));
  EXPECT_EQ(platform.stopCalls, 1);
}

TEST_F(VpnRecoveryTest, ADropSpendsThreeAttemptsThenTheCooldownStartsAnotherCycle) {
  Make();
  ConnectVerified();
  platform.sendStatus(NativeState::disconnected);  // the core went away by itself
  EXPECT_EQ(Now().error, VpnError::serverSilent);
  // Pauses of 60, 90 and 120 ms, one search each; then nothing until the cooldown.
  ASSERT_TRUE(spinUntil([&] { return recoveryRounds == 3 && !Now().recovering; }));
  spin(250ms);
  EXPECT_EQ(recoveryRounds, 3);
  EXPECT_EQ(Now(), VpnSnapshot::idle(VpnError::serverSilent));
  ASSERT_TRUE(spinUntil([&] { return recoveryRounds > 3; }, 2s));  // the cooldown's new cycle
  EXPECT_EQ(platform.startCalls, 1);  // no server answered, nothing was started
}

TEST_F(VpnRecoveryTest, TheDeadlineEndsTheCycleEvenBetweenAttempts) {
  VpnTimings timings = Fast();
  timings.attempts.firstPause = 2s;
  timings.recoveryDeadline = 150ms;
  Make(timings);
  ConnectVerified();
  platform.sendStatus(NativeState::disconnected);
  spin(700ms);
  EXPECT_EQ(recoveryRounds, 0);  // the deadline came before the first attempt
  EXPECT_EQ(Now().state, VpnState::off);
  EXPECT_EQ(Now().error, VpnError::serverSilent);
  spin(2s);
  EXPECT_EQ(recoveryRounds, 0);  // given up until the person acts
}

TEST_F(VpnRecoveryTest, DisconnectDuringARecoveryPauseEndsRecovery) {
  VpnTimings timings = Fast();
  timings.attempts.firstPause = 200ms;
  Make(timings);
  ConnectVerified();
  platform.sendStatus(NativeState::disconnected);
  QCoro::waitFor(controller->disconnect());
  spin(600ms);
  EXPECT_EQ(recoveryRounds, 0);
  EXPECT_EQ(platform.startCalls, 1);
  EXPECT_EQ(Now(), VpnSnapshot::idle());
}

TEST_F(VpnRecoveryTest, AUserReconnectWhileAnOldRunWaitsCanItselfBeRecovered) {
  VpnTimings timings = Fast();
  timings.attempts.firstPause = 300ms;
  Make(timings);
  ConnectVerified();
  platform.sendStatus(NativeState::disconnected);  // recovery starts and waits out its pause
  QCoro::waitFor(controller->connect());           // the person connects again meanwhile
  platform.sendStatus(NativeState::connected);
  ASSERT_TRUE(spinUntil([&] { return Now().state == VpnState::on; }));
  platform.sendStatus(NativeState::disconnected);  // and that session drops too
  ASSERT_TRUE(spinUntil([&] { return recoveryRounds > 0; }));
}

TEST_F(VpnRecoveryTest, SwitchingAutomaticReconnectionOffEndsRecovery) {
  VpnTimings timings = Fast();
  timings.attempts.firstPause = 200ms;
  Make(timings);
  ConnectVerified();
  platform.sendStatus(NativeState::disconnected);
  autoReconnect->set(false);
  spin(500ms);
  EXPECT_EQ(recoveryRounds, 0);
}

}  // namespace
}  // namespace orvantis::vpn

// The connection controller's state model, driven through a scripted plugin
// where the order of events matters more than a real core could arrange.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "app/core/foundation/preferences_store.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/secrets/protected_store.h"
#include "app/core/secrets/secret_context.h"
#include "app/core/secrets/storage_health.h"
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

// Gives each test a controller over a scripted plugin and a scripted probe. Tests push status
// events in the order they need and read the snapshot in between. The preferences and the platform
// outlive a controller, so building a second one over them acts as a restart.
class VpnControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    preferences = std::make_unique<PreferencesStore>(folder.filePath("preferences.json"));
  }
  // May be called repeatedly in one test: the new controller replaces the old one, while the
  // platform's call counts run on. Of the two servers, Amsterdam comes first and is the one
  // selected when no choice was stored.
  VpnController& Make(VpnTimings timings = Fast()) {
    controller = std::make_unique<VpnController>(*preferences, platform, timings);
    QCoro::waitFor(controller->ready());
    controller->setSubscription(kAmsterdam + '\n' + kBerlin);
    // The probe reads the fixture's fields each time it runs, so a test can still change
    // `probeHeld` or `probeDelay` after Make. A delay of zero or less turns into a network
    // failure.
    controller->setTunnelProbe([this](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
      ++probes;
      if (probeHeld) co_await qCoro(&probeRelease, &Latch::firedNow);
      co_return TunnelProbeResult{.probe = probeDelay > 0 ? probes::ProbeResult{.delayMs = probeDelay}
                                                          : probes::ProbeResult::failed(probes::ProbeFailure::network)};
    });
    return *controller;
  }
  // Limits short enough for a test to sit out. The tunnel watchdog, 400 ms, has to stay longer
  // than the probe budget, 300 ms, so that a failed probe can be reported before the watchdog ends
  // the connection.
  static VpnTimings Fast() {
    VpnTimings t;
    t.connectWatchdog = 300ms;
    t.pendingStartWait = 200ms;
    t.stopLimit = 500ms;
    t.tunnelProbeBudget = 300ms;
    t.tunnelWatchdog = 400ms;
    return t;
  }
  const VpnSnapshot& Now() const { return controller->snapshot(); }

  QTemporaryDir folder;
  std::unique_ptr<PreferencesStore> preferences;
  ScriptedCorePlatform platform;
  std::unique_ptr<VpnController> controller;
  // The probe through the tunnel that verification runs.
  bool probeHeld = false;
  int probeDelay = 42;
  int probes = 0;
  // Held probes wait on this until a test fires it.
  Latch probeRelease;
};

TEST_F(VpnControllerTest, ConnectVerifiesBeforeItReportsOn) {
  VpnController& vpn = Make();
  // Not waited for, so the test can look at the connection while it is being made.
  vpn.connect();
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 1; }));
  EXPECT_EQ(Now().state, VpnState::connecting);
  EXPECT_TRUE(platform.starts[0].proxyOnly);  // tunnel chosen but not elevated → proxy
  EXPECT_TRUE(vpn.needsElevation());

  probeHeld = true;
  // The snapshot is checked on the next line without running the event loop, so a status event has
  // to be handled within the call that sends it.
  platform.sendStatus(NativeState::connected, 10, 20);
  EXPECT_EQ(Now().state, VpnState::connecting);  // verifying
  EXPECT_EQ(Now().download, 20);
  // A repeated CONNECTED during verification updates the counters but must not start a second
  // probe, so the probe count stays at 1.
  platform.sendStatus(NativeState::connected, 11, 21);
  EXPECT_EQ(Now().state, VpnState::connecting);
  EXPECT_EQ(probes, 1);

  probeRelease.fire();  // traffic passed the tunnel
  ASSERT_TRUE(spinUntil([&] { return Now().state == VpnState::on; }));
  platform.sendStatus(NativeState::connected, 50, 70);
  EXPECT_EQ(Now().state, VpnState::on);
  EXPECT_EQ(Now().upload, 50);

  QCoro::waitFor(vpn.disconnect());
  EXPECT_EQ(Now(), VpnSnapshot::idle());
  EXPECT_EQ(platform.stopCalls, 1);
}

TEST_F(VpnControllerTest, APluginWithoutATunnelConnectsInProxyModeAndSaysSo) {
  platform.elevated = true;
  // Holding lets the first start fail and the second succeed, whereas `startError` would make
  // every start fail alike.
  platform.holdStarts();
  VpnController& vpn = Make();
  ASSERT_EQ(vpn.connectionMode(), ConnectionMode::tunnel) << "the default for a person with administrator rights";
  vpn.connect();
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 1; }));
  EXPECT_FALSE(platform.starts[0].proxyOnly);
  // This code makes the controller start again by itself, this time in proxy mode, without a
  // second connect from the test.
  platform.answerStart("TUNNEL_UNAVAILABLE");
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 2; }));
  EXPECT_TRUE(platform.starts[1].proxyOnly);
  platform.answerStart();
  platform.sendStatus(NativeState::connected, 1, 2);
  ASSERT_TRUE(spinUntil([&] { return Now().state == VpnState::on; }));
  EXPECT_TRUE(Now().proxyFallback);
  EXPECT_EQ(vpn.effectiveMode(), ConnectionMode::proxy);
  EXPECT_EQ(vpn.connectionMode(), ConnectionMode::tunnel) << "the person's choice stays";

  QCoro::waitFor(vpn.disconnect());
  EXPECT_FALSE(Now().proxyFallback) << "nothing to say while off";
}

TEST_F(VpnControllerTest, AFailedBuiltInAdapterFallsBackToTun2SocksAndTheSessionSaysSoUntilTheNextConnect) {
  platform.elevated = true;
  platform.holdStarts();
  VpnController& vpn = Make();
  vpn.connect();
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 1; }));
  // Unlike the code for a missing tunnel, this one keeps the full tunnel and only changes the
  // configuration of the second start.
  platform.answerStart("NATIVE_TUN_START_FAILED");
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 2; }));
  EXPECT_FALSE(platform.starts[1].proxyOnly) << "still the full tunnel";
  EXPECT_NE(platform.starts[1].config, platform.starts[0].config) << "the configuration for tun2socks";
  EXPECT_FALSE(vpn.runsThroughTun2Socks()) << "not before it started";
  platform.answerStart();
  ASSERT_TRUE(spinUntil([&] { return vpn.runsThroughTun2Socks(); }));

  QCoro::waitFor(vpn.disconnect());
  vpn.connect();
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 3; }));
  EXPECT_FALSE(vpn.runsThroughTun2Socks()) << "every connect tries the built-in adapter again";
  // Starts are still held, so this one is answered before the stop. Otherwise the disconnect would
  // wait for it in vain and end with stopFailed, as the test of a start that outlives the stop
  // shows.
  platform.answerStart();
  QCoro::waitFor(vpn.disconnect());
}

// A verified session measures its node soon after it came up and then at
// every report interval, and stops with the session.
TEST_F(VpnControllerTest, AVerifiedSessionReportsItsNodeSoonAndThenRegularly) {
  struct Counting : probes::MeasurementTelemetry {
    int nodes = 0;
    void send(std::vector<probes::Measurement> measurements) override {
      // The comparison adds 1 for a node measurement and 0 for any other kind, so other reports do
      // not disturb the count.
      for (const probes::Measurement& measurement : measurements) nodes += measurement.probe == QStringLiteral("node");
    }
  } telemetry;
  VpnTimings timings = Fast();
  // With a first report at 50 ms and then one every 150 ms, the third is due at about 350 ms, well
  // within the 2 s allowed below.
  timings.watch.firstReport = 50ms;
  timings.watch.report = 150ms;
  // Built directly because Make passes no collaborators, and this test needs its own telemetry.
  controller = std::make_unique<VpnController>(*preferences, platform, timings, ServiceHosts{}, nullptr,
                                               VpnCollaborators{.telemetry = &telemetry});
  QCoro::waitFor(controller->ready());
  controller->setSubscription(kAmsterdam);
  controller->setTunnelProbe([](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
    co_return TunnelProbeResult{.probe = probes::ProbeResult{.delayMs = 42}};
  });
  controller->connect();
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 1; }));
  platform.sendStatus(NativeState::connected, 1, 2);
  ASSERT_TRUE(spinUntil([&] { return Now().state == VpnState::on; }));
  EXPECT_TRUE(spinUntil([&] { return telemetry.nodes >= 3; }, 2s));
  QCoro::waitFor(controller->disconnect());
  const int reported = telemetry.nodes;
  // Longer than two report intervals of 150 ms, so a timer that survived the session would add to
  // the count.
  spin(400ms);
  EXPECT_EQ(telemetry.nodes, reported) << "nothing after the session ended";
}

TEST_F(VpnControllerTest, RefusedConnectsEndIdleWithTheirError) {
  struct Case {
    const char* name;
    std::function<void(ScriptedCorePlatform&, VpnController&)> arrange;
    VpnError expected;
  };
  const Case cases[] = {
      {"no server", [](auto&, VpnController& vpn) { vpn.clearSubscription(); }, VpnError::noServerSelected},
      {"permission", [](ScriptedCorePlatform& p, auto&) { p.permission = false; }, VpnError::permissionDenied},
      {"start failed", [](ScriptedCorePlatform& p, auto&) { p.startError = "START_FAILED"; }, VpnError::connectFailed},
  };
  for (const Case& c : cases) {
    // The platform is shared by all cases, so what the previous case refused is allowed again
    // before the next one is arranged.
    platform.permission = true;
    platform.startError = nullptr;
    VpnController& vpn = Make();
    // Runs after Make, because Make sets the subscription that the first case clears.
    c.arrange(platform, vpn);
    QCoro::waitFor(controller->connect());
    EXPECT_EQ(Now().state, VpnState::off) << c.name;
    EXPECT_EQ(Now().error, c.expected) << c.name;
  }
  // Reads what the last case left behind, so "start failed" has to stay at the end of the table.
  EXPECT_EQ(Now().errorDetail, QStringLiteral("start refused")) << "the plugin's own reason is shown";
}

TEST_F(VpnControllerTest, ACoreThatCameUpLateIsInitialisedByTheNextConnect) {
  platform.initializeSucceeds = false;
  Make();
  // The failed initialisation at start-up is reported at once. A connect that tries again and
  // fails has an error of its own, coreNotReady, which tells the two moments apart.
  EXPECT_EQ(Now().error, VpnError::coreStartFailed);
  QCoro::waitFor(controller->connect());
  EXPECT_EQ(Now().error, VpnError::coreNotReady);

  platform.initializeSucceeds = true;
  QCoro::waitFor(controller->connect());
  // The same connect initialises the core and goes on to start it. No CONNECTED was sent, so the
  // state stays at connecting.
  EXPECT_EQ(Now().state, VpnState::connecting);
  EXPECT_EQ(platform.startCalls, 1);
}

// No disconnect is asked for in any of the three parts, so each end has to show an error and not a
// plain idle state. Each part connects again from the off state that the previous one left.
TEST_F(VpnControllerTest, UnrequestedEndsSayTheServerWentSilent) {
  VpnController& vpn = Make();
  // Before any CONNECTED: a start drop.
  QCoro::waitFor(vpn.connect());
  platform.sendStatus(NativeState::disconnected);
  EXPECT_EQ(Now().state, VpnState::off);
  EXPECT_EQ(Now().error, VpnError::serverSilent);

  // During verification.
  QCoro::waitFor(vpn.connect());
  platform.sendStatus(NativeState::connected);
  platform.sendStatus(NativeState::disconnected, 3, 4);
  EXPECT_EQ(Now().error, VpnError::serverSilent);
  // The totals sent along with the DISCONNECTED stay visible after the connection has ended.
  EXPECT_EQ(Now().download, 4);

  // From on.
  QCoro::waitFor(vpn.connect());
  platform.sendStatus(NativeState::connected);
  // Verification needs the event loop to run, so without this wait the DISCONNECTED would arrive
  // during verification again, repeating the part above.
  ASSERT_TRUE(spinUntil([&] { return Now().state == VpnState::on; }));
  platform.sendStatus(NativeState::disconnected);
  EXPECT_EQ(Now().state, VpnState::off);
  EXPECT_EQ(Now().error, VpnError::serverSilent);
}

TEST_F(VpnControllerTest, WatchdogStopsASilentStart) {
  VpnController& vpn = Make();
  QCoro::waitFor(vpn.connect());
  // No CONNECTED is sent, so after 300 ms the connect watchdog gives up and stops the core itself,
  // which accounts for the one stop counted below.
  ASSERT_TRUE(spinUntil([&] { return Now().error == VpnError::serverSilent; }));
  EXPECT_EQ(Now().state, VpnState::off);
  EXPECT_EQ(platform.stopCalls, 1);

  // A CONNECTED in time disarms it.
  QCoro::waitFor(vpn.connect());
  platform.sendStatus(NativeState::connected);
  // Longer than both the connect watchdog of 300 ms and the tunnel watchdog of 400 ms, so either
  // of them would have ended the connection by now if it were still armed.
  spin(600ms);
  EXPECT_EQ(Now().state, VpnState::on);
  // Still the one stop from the first part.
  EXPECT_EQ(platform.stopCalls, 1);
}

TEST_F(VpnControllerTest, ATunnelThatCarriesNothingIsStoppedAsSilent) {
  // A budget that leaves room for retries even on a loaded machine.
  VpnTimings timings = Fast();
  timings.tunnelProbeBudget = 2s;
  // Kept above the probe budget, so that the failed probe shows in the snapshot while the state is
  // still connecting. With a shorter limit the connection could already be stopped when the detail
  // is checked.
  timings.tunnelWatchdog = 3s;
  VpnController& vpn = Make(timings);
  probeDelay = -1;
  QCoro::waitFor(vpn.connect());
  platform.sendStatus(NativeState::connected);
  ASSERT_TRUE(spinUntil([&] { return Now().errorDetail.has_value(); }));
  EXPECT_EQ(Now().state, VpnState::connecting);  // probe failed, still connecting
  EXPECT_EQ(Now().errorDetail, QStringLiteral("network"));
  // Waits of 150, 300 and 600 ms put the fourth attempt at about 1050 ms, so several attempts fit
  // into the budget of 2 s.
  EXPECT_GT(probes, 1);  // retried within its budget

  ASSERT_TRUE(spinUntil([&] { return Now().error == VpnError::serverSilent; }));
  EXPECT_EQ(Now().state, VpnState::off);
  EXPECT_EQ(platform.stopCalls, 1);
}

TEST_F(VpnControllerTest, TwoDisconnectsShareOneStopAndLateConnectedIsIgnored) {
  VpnController& vpn = Make();
  QCoro::waitFor(vpn.connect());
  auto first = vpn.disconnect();
  // A QCoro task starts running when it is called, and the scripted stop takes 10 ms, so this
  // second request comes while the first is still under way and has to join it.
  auto second = vpn.disconnect();
  platform.sendStatus(NativeState::connected, 1, 1);  // arrives after the stop was asked for
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(platform.stopCalls, 1);
  // The late CONNECTED carried counters of 1 and 1. Equality with the idle snapshot shows that
  // these were dropped as well as the state change.
  EXPECT_EQ(Now(), VpnSnapshot::idle());
}

TEST_F(VpnControllerTest, AStartOutlivingTheStopIsStoppedOnceWhenItFinallyAnswers) {
  VpnController& vpn = Make();
  platform.holdStarts();
  vpn.connect();
  ASSERT_TRUE(spinUntil([&] { return platform.startCalls == 1; }));

  // The wait for the held start ends after `pendingStartWait`, 200 ms here. The core may still
  // come up later, so the state stays at connecting and must not claim to be off.
  QCoro::waitFor(vpn.disconnect());  // gives up waiting for the start
  EXPECT_EQ(Now().error, VpnError::stopFailed);
  EXPECT_EQ(Now().state, VpnState::connecting);
  EXPECT_TRUE(vpn.canCancelConnection());
  QCoro::waitFor(vpn.disconnect());  // pressed again while the start still hangs
  EXPECT_EQ(Now().error, VpnError::stopFailed);
  // The refused call returns without reaching the plugin, which the unchanged start count shows.
  QCoro::waitFor(vpn.connect());  // refused while stopping
  EXPECT_EQ(platform.startCalls, 1);

  platform.answerStart();  // the start answers late: stopped once in the background
  ASSERT_TRUE(spinUntil([&] { return platform.stopCalls == 1 && Now() == VpnSnapshot::idle(); }));
  // Time for a surplus stop to appear. If each of the two disconnects had left a stop of its own
  // behind, the count would reach 2.
  spin(100ms);
  EXPECT_EQ(platform.stopCalls, 1);
}

TEST_F(VpnControllerTest, SelectingAnotherServerWhileConnectedRestartsWithIt) {
  VpnController& vpn = Make();
  QCoro::waitFor(vpn.connect());
  platform.sendStatus(NativeState::connected);
  ASSERT_TRUE(spinUntil([&] { return Now().state == VpnState::on; }));

  QCoro::waitFor(vpn.select(kAmsterdam));  // already selected: nothing
  EXPECT_EQ(platform.stopCalls, 0);

  // The returned task covers both the stop and the new start, so the counts can be checked
  // directly after it.
  QCoro::waitFor(vpn.select(kBerlin));
  EXPECT_EQ(platform.stopCalls, 1);
  ASSERT_EQ(platform.startCalls, 2);
  EXPECT_EQ(platform.starts.back().remark, QStringLiteral("Berlin"));
  // 444 is the port in Berlin's link, while Amsterdam's has 443, so the configuration itself was
  // rebuilt and not just the name.
  EXPECT_TRUE(platform.starts.back().config.contains(QStringLiteral("444")));
  EXPECT_EQ(Now().state, VpnState::connecting);

  // An automatic choice that arrives after the person picked is ignored.
  const int seen = vpn.selectionGeneration() - 1;
  // The automatic choice hands over the generation it was based on. One behind the current
  // generation means that the person has picked since, so Berlin stays.
  vpn.selectAutomatically(kAmsterdam, seen);
  EXPECT_EQ(QString::fromStdString(vpn.selected()->url), kBerlin);
}

TEST_F(VpnControllerTest, AnUnusableSubscriptionChangesNothing) {
  VpnController& vpn = Make();
  QCoro::waitFor(vpn.select(kBerlin));
  // The text has to be refused before anything is replaced, so both servers and the selection are
  // still there after the exception.
  EXPECT_THROW(vpn.setSubscription(QStringLiteral("not a subscription")), std::exception);
  EXPECT_EQ(vpn.profiles().size(), 2u);
  EXPECT_EQ(QString::fromStdString(vpn.selected()->url), kBerlin);
}

// A protected store that keeps its values in memory, standing in for the
// plugin's secret methods.
class MemoryStore final : public secrets::ProtectedStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    // A key that was never written gives nullopt, which keeps it apart from a stored empty text.
    if (!values.contains(key)) co_return std::nullopt;
    co_return values.value(key);
  }
  QCoro::Task<> write(QString key, QString value) override {
    values.insert(key, value);
    co_return;
  }
  QCoro::Task<> erase(QString key) override {
    values.remove(key);
    co_return;
  }
  QHash<QString, QString> values;
};

TEST_F(VpnControllerTest, TheSubscriptionIsKeptProtectedAndComesBackAfterARestart) {
  MemoryStore store;
  secrets::StorageHealth health;
  secrets::SecretContext secrets{store, health};
  // Acts as a restart: a new controller over the same protected store and the same preferences,
  // with no subscription given to it.
  auto make = [&] {
    controller = std::make_unique<VpnController>(*preferences, platform, Fast(), ServiceHosts{},
                                                 &secrets);
    QCoro::waitFor(controller->ready());
  };
  make();
  controller->setSubscription(kAmsterdam + '\n' + kBerlin);
  QCoro::waitFor(controller->select(kBerlin));
  // The protected write finishes some time after setSubscription returns, so the test waits for it
  // before it looks for traces of the text elsewhere.
  ASSERT_TRUE(spinUntil([&] { return !store.values.isEmpty(); }));
  EXPECT_FALSE(preferences->getString(QStringLiteral("orvantis.subscription.raw")));  // never in the clear
  QFile file(folder.filePath("preferences.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(kBerlin.toUtf8())) << "the selection is kept by digest, not by its link";

  make();
  ASSERT_EQ(controller->profiles().size(), 2u);
  EXPECT_EQ(QString::fromStdString(controller->selected()->url), kBerlin);

  // A selection an earlier version stored as the link itself moves to its digest.
  preferences->remove(QStringLiteral("orvantis.server.selectedDigest"));
  // With the digest removed, the link is the only record of the choice.
  preferences->setString(QStringLiteral("orvantis.server.selected"), kBerlin);
  make();
  // Amsterdam is first in the list, so a lost selection would show up here as Amsterdam.
  EXPECT_EQ(QString::fromStdString(controller->selected()->url), kBerlin);
  EXPECT_EQ(preferences->getString(QStringLiteral("orvantis.server.selected")), std::nullopt);
  EXPECT_TRUE(preferences->getString(QStringLiteral("orvantis.server.selectedDigest")));

  controller->clearSubscription();
  // Erasing also finishes later. A restart before that could still read the old subscription and
  // bring it back.
  ASSERT_TRUE(spinUntil([&] { return store.values.isEmpty(); }));
  make();
  EXPECT_TRUE(controller->profiles().empty());
}

TEST_F(VpnControllerTest, AutoconnectAtStartWaitsForTheAccountToApproveTheStoredSubscription) {
  MemoryStore store;
  secrets::StorageHealth health;
  secrets::SecretContext secrets{store, health};
  const QString text = kAmsterdam + '\n' + kBerlin;
  // The digest is the SHA-256 of the whole text in UTF-8, line break included, written as 64 hex
  // characters. The approval has to match it for the start to go ahead.
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
  controller = std::make_unique<VpnController>(*preferences, platform, Fast(), ServiceHosts{}, &secrets);
  QCoro::waitFor(controller->ready());
  controller->setSubscription(text);
  // Without this wait the next controller might find no stored subscription, and even the approved
  // case would not connect.
  QCoro::waitFor(controller->subscriptionStored());
  // Set only after the first controller is ready, so that the setting takes effect with the
  // controllers built in the loop.
  preferences->setBool(QStringLiteral("orvantis.autoconnect"), true);

  struct Case {
    const char* name;
    std::optional<QString> approved;
    bool connects;
  };
  for (const Case& c : {Case{"nothing approved", std::nullopt, false},
                        Case{"another text approved", QString(64, QLatin1Char('0')), false},
                        Case{"this text approved", digest, true}}) {
    const int startsBefore = platform.startCalls;
    // Assignment alone would build the new controller while the old one still existed, with both
    // attached to the same platform.
    controller.reset();
    controller = std::make_unique<VpnController>(*preferences, platform, Fast(), ServiceHosts{}, &secrets);
    controller->setTunnelProbe([](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
      co_return TunnelProbeResult{.probe = {.delayMs = 42}};
    });
    bool asked = false;
    // Installed before ready() is waited for, because the approval is asked for during start-up.
    // The value is copied into the closure, so it does not depend on the loop's temporary list.
    controller->setStartupApproval([&asked, approved = c.approved]() -> QCoro::Task<std::optional<QString>> {
      asked = true;
      co_return approved;
    });
    QCoro::waitFor(controller->ready());
    // The result is left unused because two of the cases are expected to run out the 500 ms. That
    // gives a start that should not happen time to show itself before the count is compared.
    spinUntil([&] { return platform.startCalls > startsBefore; }, 500ms);
    EXPECT_TRUE(asked) << c.name;
    EXPECT_EQ(platform.startCalls > startsBefore, c.connects) << c.name;
    QCoro::waitFor(controller->disconnect());
  }
}

TEST_F(VpnControllerTest, SelectionAndModeSurviveARestart) {
  VpnController& vpn = Make();
  QCoro::waitFor(vpn.select(kBerlin));
  QCoro::waitFor(vpn.setConnectionMode(ConnectionMode::proxy));
  controller = std::make_unique<VpnController>(*preferences, platform, Fast());
  QCoro::waitFor(controller->ready());
  controller->setSubscription(kAmsterdam + '\n' + kBerlin);
  // Berlin is second in the list, so this result comes from the stored choice and not from the
  // default.
  EXPECT_EQ(QString::fromStdString(controller->selected()->url), kBerlin);
  EXPECT_EQ(controller->connectionMode(), ConnectionMode::proxy);
  // The platform is still not elevated. In the first test that same lack of rights asks for
  // elevation because the tunnel is chosen, while proxy mode does without it.
  EXPECT_FALSE(controller->needsElevation());
}

}  // namespace
}  // namespace orvantis::vpn

// What the person keeps outside the tunnel reaching the plugin's start: the
// networks in either mode, nothing while the kill switch guards the tunnel,
// and a change made while a connect was still being made applied once it is up.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

#include "app/core/bypass/bypass_apps_controller.h"
#include "app/core/bypass/bypass_hosts_controller.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/vpn/kill_switch_controller.h"
#include "app/core/vpn/vpn_controller.h"
#include "tests/app/core/vpn/sample_servers.h"
#include "tests/app/core/vpn/scripted_core_platform.h"
#include "tests/app/core/vpn/scripted_kill_switch.h"
#include "tests/support/event_loop_waits.h"

namespace orvantis::vpn {
namespace {

using orvantis::testing::spinUntil;
using testing::ScriptedCorePlatform;
using testing::ScriptedKillSwitch;

using namespace std::chrono_literals;

// The range belongs to a block reserved for documentation, so the tests name no real network.
const QString kBypassed = QStringLiteral("198.51.100.0/24");

// The networks of the configuration's rules that send traffic to "direct" by address.
QStringList DirectNetworks(const QString& config) {
  QStringList networks;
  // Text that is not JSON, or a rule without an "ip" list, yields empty values here, so the result
  // is then an empty list and not an error.
  const QJsonArray rules = QJsonDocument::fromJson(config.toUtf8())["routing"]["rules"].toArray();
  for (const auto& entry : rules) {
    const QJsonObject rule = entry.toObject();
    if (rule[QStringLiteral("outboundTag")].toString() != QStringLiteral("direct")) continue;
    for (const auto& ip : rule[QStringLiteral("ip")].toArray()) networks.append(ip.toString());
  }
  return networks;
}

// Wires the controller to a scripted core and to real bypass and kill switch controllers that
// share one preferences store, so a network added through `hosts` has to travel the whole way into
// the recorded start request.
class RoutingPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  // Builds a new controller on each call and destroys the previous one, so a reference returned
  // earlier must not be used afterwards. Elevation is set first, so the new controller never sees
  // the old value.
  VpnController& Connection(bool elevated) {
    core.elevated = elevated;
    vpn = std::make_unique<VpnController>(
        preferences, core, VpnTimings{.connectWatchdog = 2s}, ServiceHosts{}, nullptr,
        VpnCollaborators{.killSwitch = &killSwitch, .bypassHosts = &hosts, .bypassApps = &apps});
    QCoro::waitFor(vpn->ready());
    vpn->setSubscription(testing::kAmsterdam);
    // Answers at once with a delay of 40 ms, so verification passes without any traffic.
    vpn->setTunnelProbe([](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
      co_return TunnelProbeResult{.probe = probes::ProbeResult{.delayMs = 40}};
    });
    return *vpn;
  }

  QTemporaryDir folder;
  PreferencesStore preferences{folder.filePath(QStringLiteral("preferences.json"))};
  ScriptedCorePlatform core;
  ScriptedKillSwitch firewall;
  KillSwitchController killSwitch{preferences, firewall};
  bypass::BypassHostsController hosts{preferences};
  bypass::BypassAppsController apps{preferences};
  // Declared last and so destroyed first, while the preferences, the core and the collaborators it
  // was given by address still exist.
  std::unique_ptr<VpnController> vpn;
};

TEST_F(RoutingPolicyTest, TheBypassedNetworksGoPastTheTunnelInEitherMode) {
  ASSERT_EQ(hosts.add(kBypassed), bypass::BypassAdd::added);
  for (const bool elevated : {false, true}) {
    // The core outlives both rounds. Without the reset, front() would still be the first round's
    // proxy request and the count would go on to 2.
    core.starts.clear();
    core.startCalls = 0;
    VpnController& connection = Connection(elevated);
    QCoro::waitFor(connection.connect());
    ASSERT_TRUE(spinUntil([&] { return core.startCalls == 1; }));
    // This refers into the vector of recorded starts, so it holds only until another start is
    // recorded.
    const StartRequest& start = core.starts.front();
    EXPECT_EQ(start.proxyOnly, !elevated);
    EXPECT_EQ(start.bypassSubnets, QStringList{kBypassed}) << "the plugin routes them in the full tunnel";
    EXPECT_TRUE(DirectNetworks(start.config).contains(kBypassed)) << "the core sends them direct in any mode";
    QCoro::waitFor(connection.disconnect());
  }
}

TEST_F(RoutingPolicyTest, NothingGoesPastTheTunnelWhileTheKillSwitchGuardsIt) {
  ASSERT_EQ(hosts.add(kBypassed), bypass::BypassAdd::added);
  preferences.setBool(KillSwitchController::kPreferenceKey, true);
  // The fixture's `killSwitch` was built before the preference was set, so this test makes one
  // that finds it switched on from the beginning.
  KillSwitchController guarded(preferences, firewall);
  core.elevated = true;
  vpn = std::make_unique<VpnController>(preferences, core, VpnTimings{}, ServiceHosts{}, nullptr,
                                        VpnCollaborators{.killSwitch = &guarded, .bypassHosts = &hosts});
  QCoro::waitFor(vpn->ready());
  vpn->setSubscription(testing::kAmsterdam);
  QCoro::waitFor(vpn->connect());
  ASSERT_TRUE(spinUntil([&] { return core.startCalls == 1; }));
  // The test above finds the same network in both places with the same elevation, so its absence
  // here comes from the guard.
  EXPECT_TRUE(core.starts.front().bypassSubnets.isEmpty());
  EXPECT_FALSE(DirectNetworks(core.starts.front().config).contains(kBypassed));
  QCoro::waitFor(vpn->disconnect());
}

TEST_F(RoutingPolicyTest, AChangeMadeWhileConnectingIsAppliedOnceTheConnectionIsUp) {
  VpnController& connection = Connection(false);
  core.holdStarts();
  // Not waited for: the start is held, and the test itself has to go on and answer it.
  connection.connect();
  ASSERT_TRUE(spinUntil([&] { return core.startCalls == 1; }));
  ASSERT_EQ(hosts.add(kBypassed), bypass::BypassAdd::added);
  QCoro::waitFor(connection.reconnectForRoutingPolicyChange());
  EXPECT_EQ(core.startCalls, 1) << "nothing to restart while the connect is still being made";

  core.answerStart();
  core.sendStatus(NativeState::connected, 1, 2);
  ASSERT_TRUE(spinUntil([&] { return core.startCalls == 2; })) << "restarted once it was up";
  // Holding stays on for every later start, so the restart needs an answer of its own.
  core.answerStart();
  EXPECT_EQ(core.starts.back().bypassSubnets, QStringList{kBypassed});
  core.sendStatus(NativeState::connected, 3, 4);
  ASSERT_TRUE(spinUntil([&] { return connection.snapshot().state == VpnState::on; }));
  QCoro::waitFor(connection.disconnect());
  EXPECT_EQ(core.startCalls, 2) << "the restarted connection started with the current inputs: no further restart";
}

}  // namespace
}  // namespace orvantis::vpn

// The kill switch's application side: the switch and its verdict wait, the
// reconciling at start-up, and the block following the connection's life,
// on a scripted firewall where the order of verdicts matters.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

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
using Calls = std::vector<std::string>;

// Checks when the block is put up and taken down by comparing the scripted firewall's call list,
// in order, with the expected one. The first tests use the kill switch controller alone: Make()
// builds it, reconcile() tells it whether the full tunnel is chosen and whether there are rights,
// and only then is toggle() called. The later tests put a connection controller on a scripted core
// above it, so that arming and disarming follow from connects, drops and stops.
const QString kKey = KillSwitchController::kPreferenceKey;

class KillSwitchControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    preferences = std::make_unique<PreferencesStore>(folder.filePath("preferences.json"));
  }
  // Replaces the previous controller, so a reference from an earlier call must not be used
  // afterwards. A verdict that stays undecided is asked for every 20 ms for 300 ms, about 15
  // times.
  KillSwitchController& Make() {
    controller = std::make_unique<KillSwitchController>(*preferences, firewall,
                                                        KillSwitchTimings{.verdictPoll = 20ms, .verdictWait = 300ms});
    return *controller;
  }
  // Opens a second store on the same file, so it sees what was really written and not what the
  // first store holds in memory. It is empty when the key was never stored.
  std::optional<bool> Stored() { return PreferencesStore(folder.filePath("preferences.json")).getBool(kKey); }

  QTemporaryDir folder;
  std::unique_ptr<PreferencesStore> preferences;
  ScriptedKillSwitch firewall;
  // Declared last so that it is destroyed first, while the preferences and the firewall it was
  // given still exist.
  std::unique_ptr<KillSwitchController> controller;
};

TEST_F(KillSwitchControllerTest, TurningItOnWaitsForTheVerdictAndFallsBackOffWhenTheBlockDidNotTakeEffect) {
  struct Case {
    const char* name;
    bool armTakes;
    KillSwitchVerdict leadsTo;
    bool on;
  };
  const Case cases[] = {
      {"armed", true, KillSwitchVerdict::armed, true},
      {"failed at once", true, KillSwitchVerdict::failed, false},
      {"still arming after the wait", true, KillSwitchVerdict::arming, false},
      {"the request not taken", false, KillSwitchVerdict::off, false},
  };
  for (const Case& c : cases) {
    // The rows share one preferences file, so the setting an earlier row left on has to be taken
    // back before the next controller is made.
    preferences->setBool(kKey, false);
    firewall = ScriptedKillSwitch{};
    firewall.armTakes = c.armTakes;
    firewall.armVerdict = c.leadsTo;
    KillSwitchController& killSwitch = Make();
    // With the setting off and no block there this makes no firewall call, so the lists compared
    // below begin with the toggle.
    QCoro::waitFor(killSwitch.reconcile(true, true));

    EXPECT_EQ(QCoro::waitFor(killSwitch.toggle(true)), c.on) << c.name;
    EXPECT_EQ(killSwitch.setting(), c.on) << c.name;
    EXPECT_EQ(Stored(), c.on) << c.name;
    EXPECT_EQ(killSwitch.failed(), !c.on) << c.name;
    // Every failed attempt is followed by a disarm, even when the request was not taken, so that
    // no half-made block stays behind a switch that reads off.
    EXPECT_EQ(firewall.calls, c.on ? Calls{"arm"} : (Calls{"arm", "disarm"})) << c.name;
    EXPECT_EQ(firewall.verdictNow, c.on ? KillSwitchVerdict::armed : KillSwitchVerdict::off) << c.name;
    // About 15 questions fit into the wait; asking for more than 5 leaves room for a slow machine
    // and still rules out a single look.
    if (c.leadsTo == KillSwitchVerdict::arming) {
      EXPECT_GT(firewall.verdictCalls, 5) << "the verdict is asked for again until the wait runs out";
    }
  }
}

TEST_F(KillSwitchControllerTest, ItCanBeOnOnlyInTheFullTunnel) {
  KillSwitchController& killSwitch = Make();
  QCoro::waitFor(killSwitch.reconcile(false, false));
  EXPECT_FALSE(QCoro::waitFor(killSwitch.toggle(true)));
  EXPECT_FALSE(killSwitch.setting());
  // The refused toggle writes nothing at all: the key is absent, not stored as false.
  EXPECT_FALSE(Stored().has_value());
  EXPECT_TRUE(firewall.calls.empty());
}

TEST_F(KillSwitchControllerTest, TurningItOffClearsAnEarlierFailureAndRemovesOnlyABlockThatIsThere) {
  // Makes the first toggle fail, so that there is a failure for the later one to clear.
  firewall.armVerdict = KillSwitchVerdict::failed;
  KillSwitchController& killSwitch = Make();
  QCoro::waitFor(killSwitch.reconcile(true, true));
  QCoro::waitFor(killSwitch.toggle(true));
  ASSERT_TRUE(killSwitch.failed());
  firewall.calls.clear();

  EXPECT_TRUE(QCoro::waitFor(killSwitch.toggle(false)));
  EXPECT_FALSE(killSwitch.failed());
  EXPECT_TRUE(firewall.calls.empty()) << "nothing installed, nothing to remove";

  // Stands for a block that is there although the switch is already off; turning it off once more
  // must still remove it.
  firewall.installed = true;
  QCoro::waitFor(killSwitch.toggle(false));
  EXPECT_EQ(firewall.calls, Calls{"disarm"});
  EXPECT_FALSE(firewall.installed);
}

TEST_F(KillSwitchControllerTest, StartUpArmsWhenOnAndRemovesABlockAnEarlierRunLeftWhenOff) {
  // disarmAnswer is what the firewall replies and disarmRemoves whether the block is really gone.
  // They vary separately because the reply alone must not be believed.
  struct Case {
    const char* name;
    bool setting;
    bool tunnel;
    bool elevated;
    bool leftover;
    bool disarmRemoves;
    bool disarmAnswer;
    Calls calls;
    bool needsRights;
  };
  const Case cases[] = {
      {"on in the tunnel", true, true, true, false, true, true, {"arm"}, false},
      {"on without the tunnel", true, false, false, false, true, true, {}, false},
      {"off, nothing left", false, true, true, false, true, true, {}, false},
      {"off, a block left", false, true, true, true, true, true, {"disarm"}, false},
      {"a block left, no rights to remove it", false, false, false, true, false, false, {"disarm"}, true},
      {"the disarm answered but the block stayed", false, false, false, true, false, true, {"disarm"}, true},
      {"a block left, removal failed with rights", false, true, true, true, false, false, {"disarm"}, false},
  };
  for (const Case& c : cases) {
    preferences->setBool(kKey, c.setting);
    firewall = ScriptedKillSwitch{};
    firewall.installed = c.leftover;
    if (c.leftover) firewall.verdictNow = KillSwitchVerdict::off;  // a new run's plugin knows of no arming
    firewall.disarmRemoves = c.disarmRemoves;
    firewall.disarmAnswer = c.disarmAnswer;
    // The firewall says the removal worked while its verdict still reads armed; that contradiction
    // is what the controller has to notice.
    if (!c.disarmRemoves && c.disarmAnswer) firewall.verdictNow = KillSwitchVerdict::armed;
    KillSwitchController& killSwitch = Make();
    QCoro::waitFor(killSwitch.reconcile(c.tunnel, c.elevated));
    EXPECT_EQ(firewall.calls, c.calls) << c.name;
    // True only when a block stayed and the run had no rights. In the last row the removal failed
    // with rights, so asking for them would not help.
    EXPECT_EQ(killSwitch.leftoverNeedsRights(), c.needsRights) << c.name;
  }
}

// The connection controller with rights, in the full tunnel, its kill
// switch on the scripted firewall.
class KillSwitchWithTheConnection : public KillSwitchControllerTest {
 protected:
  // The rights are set on the core before the controllers are made, since start-up already decides
  // about the block. The subscription follows once ready() is done.
  VpnController& Connection() {
    core.elevated = true;
    KillSwitchController& killSwitch = Make();
    vpn = std::make_unique<VpnController>(*preferences, core, Fast(), ServiceHosts{}, nullptr,
                                          VpnCollaborators{.killSwitch = &killSwitch});
    QCoro::waitFor(vpn->ready());
    vpn->setSubscription(testing::kAmsterdam);
    // Answers at once with a delay of 40 ms, so a core that reports connected counts as a verified
    // tunnel without any real traffic.
    vpn->setTunnelProbe([](std::chrono::milliseconds) -> QCoro::Task<TunnelProbeResult> {
      co_return TunnelProbeResult{.probe = probes::ProbeResult{.delayMs = 40}};
    });
    return *vpn;
  }
  static VpnTimings Fast() {
    VpnTimings t;
    t.connectWatchdog = 2s;
    t.stopLimit = 500ms;
    return t;
  }
  // The connect is not waited for here, because it needs the status sent below. starts remembers
  // the core starts already seen, so a second use waits for its own start and not for the earlier
  // one.
  void ConnectVerified() {
    vpn->connect();
    ASSERT_TRUE(spinUntil([&] { return core.startCalls > starts; }));
    starts = core.startCalls;
    core.sendStatus(NativeState::connected, 1, 2);
    ASSERT_TRUE(spinUntil([&] { return vpn->snapshot().state == VpnState::on; }));
  }

  ScriptedCorePlatform core;
  std::unique_ptr<VpnController> vpn;
  int starts = 0;
};

TEST_F(KillSwitchWithTheConnection, TheBlockCoversEveryGapWithoutATunnel) {
  preferences->setBool(kKey, true);
  Connection();
  ASSERT_TRUE(spinUntil([&] { return firewall.calls == Calls{"arm"}; })) << "armed before anything connects";

  ConnectVerified();
  EXPECT_TRUE(spinUntil([&] { return firewall.calls == Calls{"arm", "disarm"}; })) << "a verified tunnel needs none";

  core.sendStatus(NativeState::disconnected);
  EXPECT_TRUE(spinUntil([&] { return firewall.calls == Calls{"arm", "disarm", "arm"}; })) << "an unrequested drop";

  ConnectVerified();
  // Waits for the disarm of this second connection, so that it cannot fall into the part where the
  // stop is watched.
  ASSERT_TRUE(spinUntil([&] { return firewall.calls.size() == 4; }));
  // The hook notes how often the core had been stopped at the moment of arming. An equal count
  // before and at the arming proves the order, which the two call lists could not show separately;
  // -1 remains if nothing was armed.
  int stopsWhenArmed = -1;
  firewall.onCall = [&](const std::string& call) {
    if (call == "arm") stopsWhenArmed = core.stopCalls;
  };
  const int stopsBefore = core.stopCalls;
  QCoro::waitFor(vpn->disconnect());
  EXPECT_EQ(firewall.calls.back(), "arm") << "a stop leaves the block in place";
  EXPECT_EQ(stopsWhenArmed, stopsBefore) << "armed before the core goes";
  EXPECT_EQ(core.stopCalls, stopsBefore + 1);
}

TEST_F(KillSwitchWithTheConnection, OffAStopAsksNothingAndLeavingTheTunnelRemovesTheBlock) {
  Connection();
  ConnectVerified();
  QCoro::waitFor(vpn->disconnect());
  EXPECT_TRUE(firewall.calls.empty()) << "the switch is off and no block is there";

  preferences->setBool(kKey, true);
  // Starts over with an empty call list and the setting stored as on, so the new connection
  // controller arms at start-up.
  firewall = ScriptedKillSwitch{};
  Connection();
  ASSERT_TRUE(spinUntil([&] { return firewall.calls == Calls{"arm"}; }));
  // The removal belongs to the change of mode and is complete when the task ends, so the calls are
  // compared without further waiting.
  QCoro::waitFor(vpn->setConnectionMode(ConnectionMode::proxy));
  EXPECT_EQ(firewall.calls, (Calls{"arm", "disarm"})) << "in proxy mode the block would stop the core too";
  // Being in effect and being chosen are separate: leaving the tunnel ends the first and must not
  // overwrite the stored second.
  EXPECT_FALSE(controller->inEffect());
  EXPECT_TRUE(controller->setting()) << "the person's choice stays for the tunnel";
}

}  // namespace
}  // namespace orvantis::vpn

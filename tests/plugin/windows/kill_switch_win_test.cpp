// The Windows kill switch under Wine: the netsh commands it runs, in order,
// on a stand-in netsh.exe, what they would leave in a firewall that obeys
// them (Replay), and the armed flag and saved policy in the real registry.

#include <gtest/gtest.h>

#include "plugin/platform/persistent_flags.h"
#include "plugin/platform/win/system_firewall_state.h"
#include "plugin/system/firewall_kill_switch.h"
#include "tests/plugin/windows/kill_switch_fixture.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<std::string>;
using Rules = std::multiset<std::string>;

// Arms and disarms a NetshKillSwitch built from the fixture's setup and compares the commands it
// ran, text for text and in order, with sequences joined from the constants below. Where the
// outcome matters more than the text, the same record goes through Replay, which yields the rules
// left and the policy of each profile. The switch takes the policy it saves from firewall_->state,
// so tests about an existing block write the blocked policy there by hand. Records and registry
// values last through a test, so loops whose arms get as far as netsh clear both before a new
// pass.
const Commands kDeletes{
    R"(advfirewall firewall delete rule name="Orvantis KillSwitch: приложение")",
    R"(advfirewall firewall delete rule name="Orvantis KillSwitch: петля")",
    R"(advfirewall firewall delete rule name="Orvantis KillSwitch: узел")",
    R"(advfirewall firewall delete rule name="Orvantis KillSwitch: обход")",
};
const std::string kApplicationRule =
    R"(advfirewall firewall add rule name="Orvantis KillSwitch: приложение" dir=out action=allow program="C:\Program Files\Orvantis\orvantis.exe" enable=yes profile=any)";
// The helpers share the application's rule name, so a single delete by that name removes all three
// rules.
const Commands kHelperRules{
    R"(advfirewall firewall add rule name="Orvantis KillSwitch: приложение" dir=out action=allow program="C:\Program Files\Orvantis\xray\xray.exe" enable=yes profile=any)",
    R"(advfirewall firewall add rule name="Orvantis KillSwitch: приложение" dir=out action=allow program="C:\Program Files\Orvantis\tun2socks.exe" enable=yes profile=any)",
};
const std::string kLoopbackRule =
    R"(advfirewall firewall add rule name="Orvantis KillSwitch: петля" dir=out action=allow remoteip=127.0.0.1,::1 enable=yes profile=any)";
// The block is a default action and not a rule: in Windows Firewall an allow rule wins over the
// default, but an explicit block rule wins over allow rules. One command sets the three profiles
// alike, while giving back needs one per profile because their own policies differ.
const std::string kBlock = "advfirewall set allprofiles firewallpolicy blockinbound,blockoutbound";
// The fixture's person's own policy, profile by profile.
const Commands kRestores{
    "advfirewall set domainprofile firewallpolicy blockinbound,allowoutbound",
    "advfirewall set privateprofile firewallpolicy allowinbound,allowoutbound",
    "advfirewall set publicprofile firewallpolicy blockinbound,blockoutbound",
};

std::string NodeRule(const std::string& nodes) {
  return R"(advfirewall firewall add rule name="Orvantis KillSwitch: узел" dir=out action=allow remoteip=)" + nodes +
         " enable=yes profile=any";
}

Commands Join(std::initializer_list<Commands> parts) {
  Commands joined;
  for (const Commands& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The rules an arm with `nodes` leaves, as Replay keeps them.
Rules ArmedRules(const std::string& nodes) {
  // A multiset ignores order but counts duplicates, so a rule added twice without a delete between
  // shows up as a mismatch.
  Rules rules;
  for (const std::string& rule : Join({{kApplicationRule}, kHelperRules, {kLoopbackRule}})) {
    rules.insert(rule.substr(kAddRule.size()));
  }
  if (!nodes.empty()) rules.insert(NodeRule(nodes).substr(kAddRule.size()));
  return rules;
}

const std::optional<StoredValue> kSet = StoredValue{REG_DWORD, 1};
// Disarming writes 0 and does not delete the value, so std::nullopt in a test means that the flag
// was not written at all.
const std::optional<StoredValue> kCleared = StoredValue{REG_DWORD, 0};

TEST_F(KillSwitchTest, ArmingAllowsTheApplicationItsHelpersLoopbackAndTheNodeThenBlocks) {
  for (const std::string nodes : {"203.0.113.7", "203.0.113.7,2001:db8::1", ""}) {
    ForgetRecord();
    ForgetValues();
    NetshKillSwitch killSwitch(SwitchSetup());
    ASSERT_TRUE(killSwitch.Arm(kApplication, nodes)) << nodes;
    const Commands nodeRule = nodes.empty() ? Commands{} : Commands{NodeRule(nodes)};
    // The block comes last: ahead of the allow rules it would cut the application off until they
    // were added. The deletes come first because netsh adds a second rule of the same name beside
    // the old one.
    EXPECT_EQ(Recorded(), Join({kDeletes, {kApplicationRule}, kHelperRules, {kLoopbackRule}, nodeRule, {kBlock}}))
        << nodes;
    EXPECT_EQ(Stored(L"KillSwitchArmed"), kSet);
    EXPECT_TRUE(killSwitch.ArmedFlag());
    EXPECT_TRUE(Stored(L"KillSwitchSavedPolicy")) << "saved before the block";
  }
}

// A helper that is the application itself gets no second rule.
TEST_F(KillSwitchTest, EachProgramGetsOneRule) {
  NetshKillSwitchSetup setup = SwitchSetup();
  // kCore is the program of kHelperRules[0]. Two helpers are listed but one is the application, so
  // eight commands are expected: four deletes, three rules and the block.
  setup.helperPrograms = [] { return std::vector<std::filesystem::path>{kApplication, kCore}; };
  NetshKillSwitch killSwitch(std::move(setup));
  ASSERT_TRUE(killSwitch.Arm(kApplication, ""));
  EXPECT_EQ(Recorded(), Join({kDeletes, {kApplicationRule, kHelperRules[0], kLoopbackRule, kBlock}}));
}

// Arming again (the same server, or a renewal with another) replaces the
// rules, and the policy saved is still the person's, not the block.
TEST_F(KillSwitchTest, ArmingAgainLeavesOneSetOfRulesAndKeepsThePersonsPolicy) {
  for (const std::string renewed : {"203.0.113.7", "198.51.100.9"}) {
    ForgetRecord();
    ForgetValues();
    NetshKillSwitch killSwitch(SwitchSetup());
    ASSERT_TRUE(killSwitch.Arm(kApplication, "203.0.113.7"));
    const std::optional<platform::FirewallState> before = firewall_->state;
    firewall_->state->policy.fill(platform::DefaultActions{true, true});  // what the block made of it
    ASSERT_TRUE(killSwitch.Arm(kApplication, renewed));
    firewall_->state = before;
    const ReplayedFirewall armed = Replay(Recorded());
    EXPECT_EQ(armed.rules, ArmedRules(renewed)) << renewed;

    ForgetRecord();
    ASSERT_TRUE(killSwitch.Disarm());
    EXPECT_EQ(Recorded(), Join({kRestores, kDeletes})) << renewed;
  }
}

TEST_F(KillSwitchTest, DisarmingGivesBackEachProfilesOwnPolicyBeforeDeletingTheRules) {
  NetshKillSwitch killSwitch(SwitchSetup());
  ASSERT_TRUE(killSwitch.Arm(kApplication, "203.0.113.7"));
  const ReplayedFirewall armed = Replay(Recorded());
  // The private profile is the telling one: its own policy allows both directions, so the block
  // changes both halves. The public profile's own policy already equals the block.
  EXPECT_EQ(armed.policy.at("privateprofile"), "blockinbound,blockoutbound");
  ForgetRecord();

  ASSERT_TRUE(killSwitch.Disarm());
  EXPECT_EQ(Recorded(), Join({kRestores, kDeletes}));
  const ReplayedFirewall disarmed = Replay(Recorded(), {}, armed);
  EXPECT_EQ(disarmed.rules, Rules{});
  EXPECT_EQ(disarmed.policy, ReplayedFirewall{}.policy);
  EXPECT_EQ(Stored(L"KillSwitchArmed"), kCleared);
  EXPECT_FALSE(killSwitch.ArmedFlag());
  EXPECT_EQ(Stored(L"KillSwitchSavedPolicy"), std::nullopt);
}

TEST_F(KillSwitchTest, DisarmingWithNothingArmedOnlyDeletesTheRules) {
  NetshKillSwitch killSwitch(SwitchSetup());
  EXPECT_TRUE(killSwitch.Disarm());
  // No flag means no policy to give back, so no set command runs. The deletes still do, which
  // clears rules left without a flag.
  EXPECT_EQ(Recorded(), kDeletes);
  EXPECT_EQ(Stored(L"KillSwitchArmed"), kCleared);
}

// A block whose saved policy is gone gives back Windows' own defaults, not
// an open inbound.
TEST_F(KillSwitchTest, ABlockWithoutItsSavedPolicyGivesBackWindowsDefaults) {
  ASSERT_TRUE(system::WriteFlag("KillSwitchArmed", true));
  NetshKillSwitch killSwitch(SwitchSetup());
  EXPECT_TRUE(killSwitch.Disarm());
  EXPECT_EQ(Recorded(), Join({{"advfirewall set domainprofile firewallpolicy blockinbound,allowoutbound",
                               "advfirewall set privateprofile firewallpolicy blockinbound,allowoutbound",
                               "advfirewall set publicprofile firewallpolicy blockinbound,allowoutbound"},
                              kDeletes}));
}

// A block whose saved policy went missing (an outside edit): arming again
// must not save the block as the person's policy, or disarming would keep
// everything blocked while it reports success.
TEST_F(KillSwitchTest, ArmingOverABlockWithoutItsSavedPolicySavesWindowsDefaultsNotTheBlock) {
  ASSERT_TRUE(system::WriteFlag("KillSwitchArmed", true));
  firewall_->state->policy.fill(platform::DefaultActions{true, true});  // what the block made of it
  NetshKillSwitch killSwitch(SwitchSetup());
  ASSERT_TRUE(killSwitch.Arm(kApplication, "203.0.113.7"));
  ForgetRecord();
  ASSERT_TRUE(killSwitch.Disarm());
  EXPECT_EQ(Recorded(), Join({{"advfirewall set domainprofile firewallpolicy blockinbound,allowoutbound",
                               "advfirewall set privateprofile firewallpolicy blockinbound,allowoutbound",
                               "advfirewall set publicprofile firewallpolicy blockinbound,allowoutbound"},
                              kDeletes}));
}

struct HalfWay {
  const char* failing;  // the text of the commands netsh refuses
  Commands commands;
  Rules rulesLeft;
  std::optional<StoredValue> flag;
};

TEST_F(KillSwitchTest, AFailureHalfWayUndoesTheArmOrKeepsTheWayOutWithTheBlock) {
  // Each text picks its commands by substring: the full quoted program path hits the application's
  // rule alone, "set allprofiles" the block alone, and "firewallpolicy" the block and the three
  // give-backs. A refused first rule thus gives 4 deletes, 1 add, 3 give-backs and 4 deletes, 12
  // commands. The give-back runs even when the block was never reached.
  const HalfWay cases[] = {
      {"program=\"C:\\Program Files\\Orvantis\\orvantis.exe\"",
       Join({kDeletes, {kApplicationRule}, kRestores, kDeletes}),
       {},
       kCleared},
      {"xray.exe", Join({kDeletes, {kApplicationRule, kHelperRules[0]}, kRestores, kDeletes}), {}, kCleared},
      {"set allprofiles",
       Join({kDeletes,
             {kApplicationRule},
             kHelperRules,
             {kLoopbackRule, NodeRule("203.0.113.7"), kBlock},
             kRestores,
             kDeletes}),
       {},
       kCleared},
      // Neither the block nor the give-back: the rules stay, and so does the flag.
      {"firewallpolicy",
       Join({kDeletes, {kApplicationRule}, kHelperRules, {kLoopbackRule, NodeRule("203.0.113.7"), kBlock}, kRestores}),
       ArmedRules("203.0.113.7"), kSet},
  };
  for (const HalfWay& c : cases) {
    ForgetRecord();
    ForgetValues();
    Fail(c.failing);
    NetshKillSwitch killSwitch(SwitchSetup());
    EXPECT_FALSE(killSwitch.Arm(kApplication, "203.0.113.7")) << c.failing;
    const Commands commands = Recorded();
    EXPECT_EQ(commands, c.commands) << c.failing;
    const ReplayedFirewall left = Replay(commands, c.failing);
    EXPECT_EQ(left.rules, c.rulesLeft) << c.failing;
    EXPECT_EQ(left.policy, ReplayedFirewall{}.policy) << c.failing;
    EXPECT_EQ(Stored(L"KillSwitchArmed"), c.flag) << c.failing;
    Mend();
  }
}

// A disarm whose give-back is refused keeps every allow rule: the block
// may still stand, and the application keeps its way out.
TEST_F(KillSwitchTest, ARefusedGiveBackKeepsTheRulesAndTheFlag) {
  NetshKillSwitch killSwitch(SwitchSetup());
  ASSERT_TRUE(killSwitch.Arm(kApplication, "203.0.113.7"));
  const ReplayedFirewall armed = Replay(Recorded());
  ForgetRecord();
  // Matches the middle command of kRestores, so the public profile after it shows whether the
  // disarm goes on past a failure.
  Fail("set privateprofile");

  EXPECT_FALSE(killSwitch.Disarm());
  EXPECT_EQ(Recorded(), kRestores) << "every profile is tried, no rule deleted";
  const ReplayedFirewall left = Replay(Recorded(), "set privateprofile", armed);
  EXPECT_EQ(left.rules, ArmedRules("203.0.113.7"));
  EXPECT_EQ(left.policy.at("privateprofile"), "blockinbound,blockoutbound");
  EXPECT_EQ(Stored(L"KillSwitchArmed"), kSet);
  EXPECT_TRUE(killSwitch.ArmedFlag());

  Mend();
  ForgetRecord();
  EXPECT_TRUE(killSwitch.Disarm()) << "the next disarm still has the person's policy";
  EXPECT_EQ(Recorded(), Join({kRestores, kDeletes}));
}

// Whether the stand-in at `program` still runs: a hanging run holds its
// ".alive" file open without sharing.
bool StandInRuns(const std::filesystem::path& program) {
  // OPEN_EXISTING keeps this check from creating the file itself, which the caller's exists() test
  // would then take for a run.
  const HANDLE file =
      CreateFileW((program.wstring() + L".alive").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  // A missing file ends up here with another error and gives false, so false means ended or never
  // started. The caller tells the two apart by checking that the file exists.
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

TEST_F(KillSwitchTest, ANetshPastItsDeadlineIsEndedAndCountsAsFailed) {
  native_diagnostics::testing::WriteFile(netsh_.wstring() + L".hang", "set allprofiles");
  NetshKillSwitchSetup setup = SwitchSetup();
  // Short, because the test waits it out once for the hanging block; the commands that do not hang
  // still have to finish within it.
  setup.deadline = 500ms;
  NetshKillSwitch killSwitch(std::move(setup));

  EXPECT_FALSE(killSwitch.Arm(kApplication, "203.0.113.7"));
  // The hanging run has to be ended before Arm returns. Left alive, it could still set the block
  // after the undo had given the policy back.
  EXPECT_FALSE(StandInRuns(netsh_)) << "the late block was left running";
  EXPECT_TRUE(std::filesystem::exists(netsh_.wstring() + L".alive")) << "the block's run never began";
  EXPECT_EQ(Recorded(), Join({kDeletes,
                              {kApplicationRule},
                              kHelperRules,
                              {kLoopbackRule, NodeRule("203.0.113.7"), kBlock},
                              kRestores,
                              kDeletes}));
  EXPECT_EQ(Stored(L"KillSwitchArmed"), kCleared);
}

TEST_F(KillSwitchTest, AnUnexpectedExitCodeIsAFailure) {
  // 259 is STILL_ACTIVE, the code Windows also reports for a process that has not ended, and -1
  // reads as 4294967295 in an unsigned DWORD. Neither may be taken for a running or a successful
  // netsh.
  for (const int code : {2, -1, 259}) {
    ForgetRecord();
    ForgetValues();
    Fail("set allprofiles", code);
    NetshKillSwitch killSwitch(SwitchSetup());
    EXPECT_FALSE(killSwitch.Arm(kApplication, "")) << code;
    // Without the undo the last command would be the refused block. Looking for a delete anywhere
    // would prove nothing, as an arm begins with the same ones.
    EXPECT_EQ(Recorded().back(), kDeletes.back()) << code << ": not undone";
    EXPECT_EQ(Stored(L"KillSwitchArmed"), kCleared) << code;
    Mend();
  }
}

struct Refusal {
  const char* name;
  std::string application;
  std::string nodes;
  bool elevated;
  std::function<void(std::optional<platform::FirewallState>&)> firewall;
};

TEST_F(KillSwitchTest, RefusedArmsRunNothingAndLeaveTheRegistryAlone) {
  const auto asIs = [](std::optional<platform::FirewallState>&) {};
  const Refusal cases[] = {
      {"no application", "", "203.0.113.7", true, asIs},
      {"a relative application", "orvantis.exe", "203.0.113.7", true, asIs},
      {"a node with more words", kApplication, "203.0.113.7 enable=no", true, asIs},
      {"a name for a node", kApplication, "example.com", true, asIs},
      {"an empty node in the list", kApplication, "203.0.113.7,", true, asIs},
      {"no administrator rights", kApplication, "203.0.113.7", false, asIs},
      {"the firewall off in the private profile", kApplication, "203.0.113.7", true,
       [](std::optional<platform::FirewallState>& state) { state->enabled[1] = false; }},
      {"the policy under group policy", kApplication, "203.0.113.7", true,
       [](std::optional<platform::FirewallState>& state) { state->groupPolicyOverride = true; }},
      {"a firewall that does not tell", kApplication, "203.0.113.7", true,
       [](std::optional<platform::FirewallState>& state) { state.reset(); }},
  };
  for (const Refusal& c : cases) {
    const std::optional<platform::FirewallState> before = firewall_->state;
    elevated_ = c.elevated;
    c.firewall(firewall_->state);
    NetshKillSwitch killSwitch(SwitchSetup());
    EXPECT_FALSE(killSwitch.Arm(c.application, c.nodes)) << c.name;
    // Not even the deletes run, so the checks come before the first netsh command.
    EXPECT_EQ(Recorded(), Commands{}) << c.name;
    EXPECT_EQ(Stored(L"KillSwitchArmed"), std::nullopt) << c.name;
    EXPECT_EQ(Stored(L"KillSwitchSavedPolicy"), std::nullopt) << c.name;
    // A row's edit must not reach the next one, or that arm would be refused for the earlier
    // reason; elevated_ needs no such step, as each row sets it.
    firewall_->state = before;
  }
}

TEST_F(KillSwitchTest, NetshOnlyByAFullPathThatExists) {
  for (const std::filesystem::path& netsh : {std::filesystem::path("netsh.exe"), folder_.path / "missing.exe"}) {
    NetshKillSwitchSetup setup = SwitchSetup();
    setup.netsh = netsh;
    NetshKillSwitch killSwitch(std::move(setup));
    EXPECT_FALSE(killSwitch.Arm(kApplication, "203.0.113.7")) << netsh;
    EXPECT_EQ(Stored(L"KillSwitchArmed"), std::nullopt) << netsh;
  }
}

TEST_F(KillSwitchTest, OnlyADwordOfExactlyOneIsArmed) {
  const struct {
    const wchar_t* text;  // stored as REG_SZ when set
    DWORD number;
    bool armed;
  } cases[] = {{nullptr, 1, true}, {nullptr, 2, false}, {nullptr, 0, false}, {L"1", 0, false}};
  // Built once, before the values are written, so ArmedFlag has to read the registry at each call
  // and not keep what it saw at the start.
  NetshKillSwitch killSwitch(SwitchSetup());
  for (const auto& c : cases) {
    if (c.text != nullptr) {
      // The text "1" with its terminator takes (1 + 1) * 2 = 4 bytes, as many as a DWORD, so a
      // reader that checks the size and not the type would go wrong here.
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kFlagsKey, L"KillSwitchArmed", REG_SZ, c.text,
                                static_cast<DWORD>((wcslen(c.text) + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
    } else {
      ASSERT_EQ(
          RegSetKeyValueW(HKEY_CURRENT_USER, kFlagsKey, L"KillSwitchArmed", REG_DWORD, &c.number, sizeof c.number),
          ERROR_SUCCESS);
    }
    EXPECT_EQ(killSwitch.ArmedFlag(), c.armed) << c.number;
    EXPECT_EQ(system::ReadFlag("KillSwitchArmed"), c.armed) << c.number;
  }
}

// Not armed by a flag of 2: the policy in force is saved anew, never a
// stale one taken for the person's.
TEST_F(KillSwitchTest, AForeignFlagValueDoesNotKeepAStaleSavedPolicy) {
  const DWORD two = 2;
  const DWORD blockEverywhere = 0x3F;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kFlagsKey, L"KillSwitchArmed", REG_DWORD, &two, sizeof two),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kFlagsKey, L"KillSwitchSavedPolicy", REG_DWORD, &blockEverywhere,
                            sizeof blockEverywhere),
            ERROR_SUCCESS);
  NetshKillSwitch killSwitch(SwitchSetup());
  ASSERT_TRUE(killSwitch.Arm(kApplication, ""));
  ForgetRecord();
  ASSERT_TRUE(killSwitch.Disarm());
  EXPECT_EQ(Recorded(), Join({kRestores, kDeletes}));
}

// Wine's hnetcfg makes the policy object but answers E_NOTIMPL to every
// one of these calls: the real kill switch then refuses, never reporting
// "armed" on a firewall it could not see.
TEST_F(KillSwitchTest, WhatWinesFirewallTellsAndTheRealKillSwitchsAnswer) {
  EXPECT_FALSE(platform::SystemFirewallState().Read());
  const std::shared_ptr<KillSwitch> real = MakeFirewallKillSwitch();
  ASSERT_NE(real, nullptr);
  EXPECT_FALSE(real->Arm(kApplication, "203.0.113.7"));
  EXPECT_EQ(Stored(L"KillSwitchArmed"), std::nullopt);
  EXPECT_EQ(Stored(L"KillSwitchSavedPolicy"), std::nullopt);
  // Reading the flag does not depend on the firewall: a block left by an earlier run must stay
  // visible even where Arm is refused.
  ASSERT_TRUE(system::WriteFlag("KillSwitchArmed", true));
  EXPECT_TRUE(real->ArmedFlag());
}

}  // namespace
}  // namespace orvantis::testing

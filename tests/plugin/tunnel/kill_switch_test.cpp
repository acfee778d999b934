// The Linux kill switch for real, in network namespaces of the test's own
// (see test_internet.h), with the real plugin and core in the full tunnel:
// while armed only the tunnel leaves, a dead core leaves nothing going out
// (fail closed, the block's drop counter shows the attempts), a killed
// program leaves the block and its flag for the next start, and disarming
// gives back the namespace's ruleset byte for byte.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/plugin/proxy_mode/proxy_session.h"
#include "tests/plugin/tunnel/internet_test.h"
#include "tests/plugin/tunnel/network_state.h"
#include "tests/plugin/tunnel/test_internet.h"
#include "tests/plugin/tunnel/tunnel_start.h"
#include "tests/support/child_process_posix.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

channel::Value Arming() { return channel::Map{{"node", std::string(kServerAddress)}}; }

// Packets the block dropped so far; -1 while there is no block.
long DroppedPackets() {
  const std::optional<FinishedRun> listed =
      RunToCompletion({"/usr/sbin/nft", "list", "counter", "inet", "orvantis_killswitch", "dropped"}, 10s);
  if (!listed || listed->exit_code != 0) return -1;
  const std::size_t at = listed->out.find("packets ");
  return at == std::string::npos ? -1 : std::stol(listed->out.substr(at + 8));
}

bool Armed(PluginSession& session) {
  return session.host().RunUntil(
      [&] { return session.Call("killSwitchState").result == channel::Value(std::int32_t{2}); }, 20s);
}

using KillSwitchTest = InternetTest;

TEST_F(KillSwitchTest, ArmedOnlyTheTunnelLeavesAndADeadCoreLeavesNothingGoingOut) {
  PluginSession session;
  ASSERT_TRUE(session.Call("startVless", TunnelStart()).success);
  ASSERT_TRUE(session.Call("killSwitchArm", Arming()).success);
  ASSERT_TRUE(Armed(session));
  EXPECT_EQ(session.Call("killSwitchArmed").result, channel::Value(true));

  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kServerAddress);
  EXPECT_EQ(Lookup(kResolverAddress, kSiteName), kSiteAddress);
  const long droppedBefore = DroppedPackets();
  EXPECT_EQ(FetchPage(kBypassedSiteAddress, kSiteName), std::nullopt) << "a direct connection got out";
  EXPECT_GT(DroppedPackets(), droppedBefore);

  const std::vector<pid_t> cores = CoreProcessesUnder(getpid());
  ASSERT_FALSE(cores.empty());
  for (pid_t core : cores) kill(core, SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return std::none_of(cores.begin(), cores.end(), ProcessIsRunning); }, 10s));
  const long droppedAtDeath = DroppedPackets();
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), std::nullopt) << "traffic left without the tunnel";
  EXPECT_EQ(ExchangeDatagram(kEchoAddress, kEchoPort, "ping"), std::nullopt);
  EXPECT_GT(DroppedPackets(), droppedAtDeath) << "the attempts were the block's to drop";

  ASSERT_TRUE(session.Call("stopVless").success);
  EXPECT_EQ(session.Call("killSwitchDisarm").result, channel::Value(true));
  EXPECT_EQ(session.Call("killSwitchState").result, channel::Value(std::int32_t{0}));
  EXPECT_EQ(session.Call("killSwitchArmed").result, channel::Value(false));
  EXPECT_EQ(NetworkState(), before_);
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress);
}

TEST_F(KillSwitchTest, AKilledProgramLeavesTheBlockForTheNextStartToFind) {
  ChildProcess holder({ORVANTIS_CONNECTION_HOLDER, TunnelConfig(), "tunnel"},
                      {std::string("ORVANTIS_HOLDER_KILL_SWITCH=") + kServerAddress});
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(
      WaitUntil([] { return SteeringTableExists() && FetchPage(kSiteAddress, kSiteName) == kServerAddress; }, 30s));
  ASSERT_TRUE(WaitUntil([] { return DroppedPackets() >= 0; }, 20s)) << "never armed";
  ASSERT_TRUE(holder.Signal(SIGKILL));
  ASSERT_TRUE(holder.WaitForExit(10s));

  // The block is the kernel's: it outlived the program.
  EXPECT_GE(DroppedPackets(), 0);
  PluginSession next;  // the next start of the application
  ASSERT_TRUE(next.loaded());
  EXPECT_EQ(next.Call("killSwitchArmed").result, channel::Value(true)) << "the next start must find the block";
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), std::nullopt) << "still fail closed";
  EXPECT_EQ(next.Call("killSwitchDisarm").result, channel::Value(true));
  EXPECT_EQ(NetworkState(), before_);
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress);
}

TEST_F(KillSwitchTest, ADisarmRightAfterAnArmLeavesNothing) {
  PluginSession session;
  ASSERT_TRUE(session.Call("killSwitchArm", Arming()).success);
  EXPECT_EQ(session.Call("killSwitchDisarm").result, channel::Value(true));
  EXPECT_TRUE(session.host().RunUntil(
      [&] { return session.Call("killSwitchState").result == channel::Value(std::int32_t{0}); }));
  std::this_thread::sleep_for(500ms);  // an arm that was still on its way would have landed by now
  EXPECT_EQ(session.Call("killSwitchState").result, channel::Value(std::int32_t{0}));
  EXPECT_EQ(NetworkState(), before_);
}

}  // namespace
}  // namespace orvantis::testing

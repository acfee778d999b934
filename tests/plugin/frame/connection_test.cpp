// Starts, stops and status events of the frame: ordering, bounds, generations.

#include <thread>

#include "plugin/frame/kill_switch_state.h"
#include "tests/plugin/frame/frame_fixture.h"

namespace orvantis::testing {
namespace {

using channel::StatusEvent;

// The subnet list mixes one network with an empty string and an integer. Only the network reaches
// the engine, so such entries are dropped and do not fail the start.
TEST_F(FrameTest, StartPassesTheRequestAndReportsConnected) {
  Listen();
  // Set before the start, so that the first sample already sees 1000 bytes up and 5000 down.
  engine->SetTotals({1000, 5000});
  channel::Value args = Args({{"config", "{\"a\":1}"},
                              {"remark", "Amsterdam"},
                              {"proxy_only", true},
                              {"bypass_subnets", channel::List{"10.0.0.0/8", "", std::int32_t{7}}},
                              {"generation", std::int32_t{41}},
                              {"blocked_apps", channel::List{}}});
  const channel::Envelope answer = CallAndAwait("startVless", args);
  ASSERT_TRUE(answer.success);
  // A start that worked still carries false as its result; whether it worked is told by the
  // envelope's success flag.
  EXPECT_EQ(answer.result, channel::Value(false));

  ASSERT_EQ(engine->starts().size(), 1u);
  // starts() returns a copy of the list, so the element is taken by value; a reference into that
  // temporary would dangle after this line.
  const ControllableEngine::StartCall start = engine->starts()[0];
  EXPECT_EQ(start.config, "{\"a\":1}");
  EXPECT_TRUE(start.proxyOnly);
  EXPECT_EQ(start.bypassSubnets, std::vector<std::string>{"10.0.0.0/8"});
  // The arguments name no native_tun, which selects kTun2Socks even though proxy_only is set.
  EXPECT_EQ(start.backend, TunnelBackend::kTun2Socks);

  // The initial event, then samples of the running connection.
  ASSERT_TRUE(host.RunUntil([&] { return StatusEvents().size() >= 2; }));
  const std::vector<StatusEvent> events = StatusEvents();
  // Listening began before the start, so the first event still has generation 0 and not 41.
  EXPECT_EQ(events[0], channel::IdleStatus(false, 0));
  const StatusEvent& sample = events.back();
  EXPECT_TRUE(sample.connected);
  EXPECT_EQ(sample.generation, 41);
  EXPECT_EQ(sample.uplinkTotal, 1000);
  EXPECT_EQ(sample.downlinkTotal, 5000);
  EXPECT_EQ(sample.uplinkRate, 1000);  // counted from zero at the start
  for (const Delivery& delivery : host.Deliveries()) EXPECT_TRUE(delivery.onUiThread);
}

// A route past the tunnel to a wrong network would be a system change: the
// start is refused before the engine hears of it.
TEST_F(FrameTest, AStartWithABypassSubnetThatIsNotANetworkIsRefused) {
  Listen();
  // Each of the 257 entries is valid by itself, so only their number can cause the refusal.
  const channel::List tooMany(257, channel::Value("10.0.0.0/8"));
  const struct {
    channel::List subnets;
    const char* message;
  } cases[] = {
      {{"10.0.0.0/8", "10.0.0.1/8"}, "Invalid bypass subnet: 10.0.0.1/8"},
      {{"0.0.0.0/0"}, "Invalid bypass subnet: 0.0.0.0/0"},
      {{"192.168.1.0/24 ; rm -rf /"}, "Invalid bypass subnet: 192.168.1.0/24 ; rm -rf /"},
      {tooMany, "Too many bypass subnets"},
  };
  for (const auto& c : cases) {
    const channel::Envelope answer =
        CallAndAwait("startVless", Args({{"config", "c"}, {"remark", "r"}, {"bypass_subnets", c.subnets}}));
    EXPECT_FALSE(answer.success) << c.message;
    EXPECT_EQ(answer.code, "INVALID_ARGUMENTS") << c.message;
    EXPECT_EQ(answer.message, c.message);
  }
  // The engine never clears its list of starts, so one check after the loop covers all four cases.
  EXPECT_TRUE(engine->starts().empty());
}

TEST_F(FrameTest, MissingGenerationStampsZero) {
  Listen();
  ASSERT_TRUE(CallAndAwait("startVless", Args({{"config", "c"}, {"remark", "r"}})).success);
  ASSERT_TRUE(CallAndAwait("stopVless").success);
  // The event sent on listening equals the one expected after the stop, so its value cannot tell
  // them apart. Waiting for a second event makes sure that back() is not simply the initial one.
  ASSERT_TRUE(host.RunUntil([&] { return StatusEvents().size() >= 2; }));
  EXPECT_EQ(StatusEvents().back(), channel::IdleStatus(false, 0));
}

// Within one drain the answer runs before the coalesced event (the
// dispatcher's own tests pin that order); here both must arrive.
TEST_F(FrameTest, StopAnswersFalseAndSendsDisconnected) {
  Listen();
  ASSERT_TRUE(CallAndAwait("startVless", StartArgs("c", 7)).success);
  // Sent without waiting, so that the single wait below covers both the answer and the event.
  const int stop = Call("stopVless");
  ASSERT_TRUE(host.RunUntil([&] {
    // Generation 7 tells this event from the idle one sent on listening, which has generation 0.
    return host.Answered(stop) && StatusEvents().back() == channel::IdleStatus(false, 7);
  }));
  EXPECT_EQ(host.Answer(stop).result, channel::Value(false));
}

// The bound of 16 includes the operation that is running: one held start, one stop and the 14
// starts numbered 2 to 15 fill it, and the next call is refused.
TEST_F(FrameTest, OperationsRunInSubmissionOrderAndTheSeventeenthIsBusy) {
  engine->startGate.Close();
  std::vector<int> calls;
  calls.push_back(Call("startVless", StartArgs("first")));
  // From here the first start is inside the engine and stays there, so nothing queued after it can
  // finish and free a place.
  ASSERT_TRUE(engine->startGate.WaitForArrivals(1));
  calls.push_back(Call("stopVless"));
  for (int i = 2; i < 16; ++i) calls.push_back(Call("startVless", StartArgs(std::to_string(i))));

  // This answer arrives while the gate is still closed, which shows that the call was refused at
  // once and did not wait for a place.
  const channel::Envelope busy = CallAndAwait("startVless", StartArgs("seventeenth"));
  EXPECT_FALSE(busy.success);
  EXPECT_EQ(busy.code, "BUSY");
  EXPECT_EQ(busy.message, "Native operation queue is full");
  // A stop gets no reserved place; it is refused like a start.
  EXPECT_EQ(CallAndAwait("stopVless").code, "BUSY");

  // The gate stays open from now on, so the starts behind the first pass it without being held.
  engine->startGate.Open();
  for (int id : calls) EXPECT_TRUE(Await(id).success);
  const std::vector<std::string> journal = engine->journal();
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "start:first");
  EXPECT_EQ(journal[1], "stop");  // the stop never overtakes the start before it
  EXPECT_EQ(journal[2], "start:2");
}

// Three starts follow one another: generation 1 connects, 2 fails with a text from the engine, and
// 3 fails without one.
TEST_F(FrameTest, FailedStartReportsTheEngineErrorAndClearsTheConnection) {
  ASSERT_TRUE(CallAndAwait("startVless", StartArgs("ok", 1)).success);

  engine->SetStartResult(false, "xray.exe не найден");
  const channel::Envelope proxy = CallAndAwait("startVless", StartArgs("bad", 2));
  // The error code depends on the kind of tunnel asked for: START_FAILED here,
  // NATIVE_TUN_START_FAILED below where native_tun is true.
  EXPECT_EQ(proxy.code, "START_FAILED");
  EXPECT_EQ(proxy.message, "xray.exe не найден");

  // With no text from the engine the frame has to supply its own message, which is checked below.
  engine->SetStartResult(false, "");
  channel::Value tun = Args({{"config", "bad"}, {"remark", "r"}, {"native_tun", true},
                             {"generation", std::int64_t{3}}});
  const channel::Envelope native = CallAndAwait("startVless", tun);
  EXPECT_EQ(native.code, "NATIVE_TUN_START_FAILED");
  EXPECT_EQ(native.message, "Ядро не запустилось");
  EXPECT_EQ(engine->starts().back().backend, TunnelBackend::kBuiltIn);

  // The connection that ran before the failed start is not reported any more.
  Listen();
  // Listening starts only now, so the event shows the state the frame kept: disconnected, with the
  // generation of the last attempt, 3, and not that of the connection that once worked.
  EXPECT_EQ(StatusEvents().back(), channel::IdleStatus(false, 3));
}

TEST_F(FrameTest, TunnelStartWithoutTunnelIsRefusedWithItsOwnCode) {
  engine->tunnelAvailable = false;
  // Without proxy_only both values of native_tun need a tunnel, so the two backends must be
  // refused with the same code.
  for (const bool native : {true, false}) {
    channel::Value tun = Args({{"config", "{}"}, {"remark", "r"}, {"native_tun", native},
                               {"generation", std::int64_t{5}}});
    const channel::Envelope answer = CallAndAwait("startVless", tun);
    EXPECT_EQ(answer.code, "TUNNEL_UNAVAILABLE") << native;
  }
  EXPECT_TRUE(engine->starts().empty()) << "the engine is never asked for a tunnel it does not have";
  // tunnelAvailable is still false here; only proxy_only differs from the refused starts.
  channel::Value proxy = Args({{"config", "{}"}, {"remark", "r"}, {"proxy_only", true}, {"generation", std::int64_t{6}}});
  EXPECT_TRUE(CallAndAwait("startVless", proxy).success) << "proxy mode still starts";
}

TEST_F(FrameTest, SubscribingWhileConnectedYieldsConnectedAtOnce) {
  ASSERT_TRUE(CallAndAwait("startVless", StartArgs("c", 12)).success);
  Listen();
  ASSERT_FALSE(StatusEvents().empty());
  // front() is checked because samples of the running connection may already have followed the
  // first event.
  EXPECT_EQ(StatusEvents().front(), channel::IdleStatus(true, 12));

  ASSERT_TRUE(Await(host.Call(kStatusChannel, "cancel")).success);
  // Counted after the cancel was answered. The stop that follows would send a disconnected event
  // to a listener, so an unchanged count shows that the subscription is gone.
  const std::size_t seen = host.Events(kStatusChannel).size();
  ASSERT_TRUE(CallAndAwait("stopVless").success);
  EXPECT_EQ(host.Events(kStatusChannel).size(), seen);  // nobody listens any more
}

TEST_F(FrameTest, ArmedKillSwitchRejectsDirectAppsOnlyInTheBuiltInTunnel) {
  killSwitch->SetArmedFlag(true);
  // The tag stands in the JSON with its quotes, which is the form the check looks for.
  const std::string config = R"({"outbounds":[{"tag":"orvantis-direct-apps"}]})";
  channel::Value tunnel = Args({{"config", config}, {"remark", "r"}, {"native_tun", true}});
  const channel::Envelope rejected = CallAndAwait("startVless", tunnel);
  EXPECT_EQ(rejected.code, "KILL_SWITCH_DIRECT_REJECTED");
  EXPECT_EQ(rejected.message, "Прямой обход отключён: включён kill switch");
  // An empty journal means that the refusal came before the engine was asked to start or stop
  // anything.
  EXPECT_TRUE(engine->journal().empty());

  // The same config and the same armed flag: outside the built-in tunnel the tag is no reason to
  // refuse.
  EXPECT_TRUE(CallAndAwait("startVless", StartArgs(config)).success);
  // Without the quotes the tag is only a substring of something else.
  channel::Value unquoted =
      Args({{"config", "orvantis-direct-apps-x"}, {"remark", "r"}, {"native_tun", true}});
  EXPECT_TRUE(CallAndAwait("startVless", unquoted).success);
}

// The states are walked in the order 1 while arming, 2 armed, 3 after a failed arm and 0 after a
// disarm that worked.
TEST_F(FrameTest, KillSwitchStateFollowsArmingAndDisarming) {
  auto state = [&] { return CallAndAwait("killSwitchState").result; };
  killSwitch->armGate.Close();
  // The answer is true although Arm is still held at the gate: it says that the arm was accepted,
  // not that it is done. The outcome has to be read from the state.
  EXPECT_EQ(CallAndAwait("killSwitchArm", Args({{"node", "203.0.113.5"}})).result,
            channel::Value(true));
  EXPECT_EQ(state(), channel::Value(std::int32_t{1}));
  killSwitch->armGate.Open();
  // No answer marks the end of an arm, so the test polls the state value until it changes.
  ASSERT_TRUE(host.RunUntil([&] { return KillSwitchStateValue().load() == 2; }));
  EXPECT_EQ(state(), channel::Value(std::int32_t{2}));

  killSwitch->SetDisarmResult(false);
  EXPECT_EQ(CallAndAwait("killSwitchDisarm").result, channel::Value(false));
  EXPECT_EQ(state(), channel::Value(std::int32_t{2})) << "a block that was not removed is still armed";

  killSwitch->SetArmResult(false);
  // The answer is not checked, as a failing arm shows only later, as state 3.
  CallAndAwait("killSwitchArm");
  ASSERT_TRUE(host.RunUntil([&] { return KillSwitchStateValue().load() == 3; }));
  // The earlier false result stays in force until it is replaced, and the last disarm has to work
  // for the state to return to 0.
  killSwitch->SetDisarmResult(true);
  EXPECT_EQ(CallAndAwait("killSwitchDisarm").result, channel::Value(true));
  EXPECT_EQ(state(), channel::Value(std::int32_t{0}));
}

TEST_F(FrameTest, ADisarmWinsOverAnArmItOvertook) {
  killSwitch->armGate.Close();
  ASSERT_TRUE(CallAndAwait("killSwitchArm", Args({{"node", "203.0.113.5"}})).success);  // held inside Arm
  // The first arm must already be inside the kill switch. Otherwise the disarm could overtake both
  // arms and the count at the end would be 0 instead of 1.
  ASSERT_TRUE(host.RunUntil([&] { return killSwitch->arms() == 1; }));
  ASSERT_TRUE(CallAndAwait("killSwitchArm", Args({{"node", "203.0.113.5"}})).success);  // queued behind it
  // Sent without waiting, because the first arm is held until the next line opens the gate.
  // Opening the gate before this call would let the second arm run ahead of the disarm.
  const int disarm = host.Call("tessel_vless", "killSwitchDisarm", channel::Value());
  killSwitch->armGate.Open();
  ASSERT_TRUE(host.RunUntil([&] { return host.Answered(disarm); }));
  EXPECT_EQ(host.Answer(disarm).result, channel::Value(true));
  // The first arm returned success after the disarm had been requested, yet the state must end at
  // 0.
  EXPECT_EQ(CallAndAwait("killSwitchState").result, channel::Value(std::int32_t{0}));
  EXPECT_EQ(killSwitch->arms(), 1) << "the arm the disarm overtook never ran";
}

TEST_F(FrameTest, AConnectionThatEndsByItselfIsStoppedAndReportedDisconnectedOnce) {
  Listen();
  ASSERT_TRUE(CallAndAwait("startVless", StartArgs("c", 9)).success);
  // A connected sample has to come first; it is the mark at which the backward count below stops.
  ASSERT_TRUE(host.RunUntil([&] { return StatusEvents().back().connected; }));

  // This only raises a flag in the engine; the frame has to notice it by asking EndedByItself.
  engine->EndByItself();
  ASSERT_TRUE(host.RunUntil([&] { return !StatusEvents().back().connected; }));
  EXPECT_EQ(StatusEvents().back(), channel::IdleStatus(false, 9));
  // The engine was stopped (proxy given back, files removed) before the
  // event left, and sampling ended with it: no event can follow.
  EXPECT_EQ(engine->journal(), (std::vector<std::string>{"start:c", "stop"}));
  const std::vector<StatusEvent> events = StatusEvents();
  int disconnectedAfterLastSample = 0;
  // Counts back from the newest event to the last connected one. A second disconnected report
  // would make it 2.
  for (auto it = events.rbegin(); it != events.rend() && !it->connected; ++it) ++disconnectedAfterLastSample;
  EXPECT_EQ(disconnectedAfterLastSample, 1);

  // The application's recovery connects again on the same plugin.
  ASSERT_TRUE(CallAndAwait("startVless", StartArgs("again", 10)).success);
  EXPECT_TRUE(host.RunUntil([&] {
    const StatusEvent last = StatusEvents().back();
    return last.connected && last.generation == 10;
  }));
}

TEST_F(FrameTest, AnElevatedRestartStopsTheEngineBeforeTheProcessEnds) {
  ASSERT_TRUE(CallAndAwait("startVless", StartArgs("c")).success);
  EXPECT_EQ(CallAndAwait("restartElevated").result, channel::Value(true));
  // Takes the step the frame handed over with the restart; the assertion below fails if the
  // function is empty.
  const std::function<void()> beforeExit = system->takeStepBeforeExit();
  ASSERT_TRUE(beforeExit);
  EXPECT_EQ(engine->journal(), std::vector<std::string>{"start:c"}) << "nothing stops before the exit";

  // The exiting thread runs it, not the UI thread.
  std::thread exiting(beforeExit);
  // Joined before the journal is read, so the stop made on that thread is in it.
  exiting.join();
  EXPECT_EQ(engine->journal(), (std::vector<std::string>{"start:c", "stop"}));
}

TEST_F(FrameTest, DestructionWaitsForOperationsAndStopsTheEngine) {
  engine->startGate.Close();
  Call("startVless", StartArgs("pending"));
  ASSERT_TRUE(engine->startGate.WaitForArrivals(1));
  // DestroyPlugins blocks this thread while the start is held, so another thread has to open the
  // gate. The 50 ms give the destruction time to begin first.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine->startGate.Open();
  });
  host.DestroyPlugins();
  release.join();
  const std::vector<std::string> journal = engine->journal();
  ASSERT_FALSE(journal.empty());
  // The start was recorded before it was held, so a stop in last place shows that the engine was
  // stopped after the pending start and not left running.
  EXPECT_EQ(journal.back(), "stop");
  // Calls after destruction reach no handler.
  EXPECT_TRUE(host.AnswerIsNotImplemented(Call("requestPermission")));
}

}  // namespace
}  // namespace orvantis::testing

// Argument checks, error codes and the answers of the UI-thread methods.

#include <map>
#include <string>

#include "tests/plugin/frame/frame_fixture.h"

namespace orvantis::testing {
namespace {

struct RejectedCall {
  const char* method;
  channel::Value args;
  const char* code;
  const char* message;
};

TEST_F(FrameTest, RejectsBadArgumentsWithTheMethodsOwnError) {
  // For startVless an absent key and a wrongly typed one differ: a map without remark gets
  // "Missing remark or config", while config given as the integer 5 gets the method's general
  // message. For the secret methods an empty key counts the same as none.
  const RejectedCall cases[] = {
      {"initializeVless", channel::Value("x"), "INVALID_ARGUMENTS",
       "Invalid arguments for initializeVless"},
      {"startVless", channel::Value(), "INVALID_ARGUMENTS", "Invalid arguments for startVless"},
      {"startVless", Args({{"config", "{}"}}), "INVALID_ARGUMENTS", "Missing remark or config"},
      {"startVless", Args({{"remark", "r"}}), "INVALID_ARGUMENTS", "Missing remark or config"},
      {"startVless", Args({{"remark", "r"}, {"config", std::int32_t{5}}}), "INVALID_ARGUMENTS",
       "Invalid arguments for startVless"},
      {"getServerDelay", Args({{"url", "http://x"}}), "INVALID_ARGUMENTS",
       "Invalid arguments for getServerDelay"},
      {"getConnectedServerDelay", channel::Value(channel::List{}), "INVALID_ARGUMENTS",
       "Invalid arguments for getConnectedServerDelay"},
      {"secretRead", Args({{"key", ""}}), "bad_args", "нужен непустой ключ"},
      {"secretWrite", Args({{"value", "v"}}), "bad_args", "нужен непустой ключ"},
      {"secretDelete", channel::Value(), "bad_args", "нужен непустой ключ"},
  };
  for (const RejectedCall& c : cases) {
    const channel::Envelope answer = CallAndAwait(c.method, c.args);
    EXPECT_FALSE(answer.success) << c.method;
    EXPECT_EQ(answer.code, c.code) << c.method;
    EXPECT_EQ(answer.message, c.message) << c.method;
    EXPECT_TRUE(answer.details.IsNull()) << c.method;
  }
  // The arguments are checked before the engine is touched, so none of the rejected startVless
  // calls shows up as a start.
  EXPECT_TRUE(engine->starts().empty());
}

TEST_F(FrameTest, NamesOutsideTheTableAreNotImplemented) {
  for (const char* name : {"startvless", "StartVless", "STOPVLESS", "unknown", ""}) {
    // Method names are matched by exact case. The check follows the call with no Await between, so
    // this refusal has to be given during the call itself.
    const int id = Call(name, Args({}));
    EXPECT_TRUE(host.AnswerIsNotImplemented(id)) << name;
  }
  EXPECT_TRUE(host.AnswerIsNotImplemented(host.Call(kProgramsChannel, "list")));
}

TEST_F(FrameTest, UiThreadMethodsAnswerAtOnce) {
  const channel::Envelope init = CallAndAwait(
      "initializeVless", Args({{"providerBundleIdentifier", "ignored"}}));
  ASSERT_TRUE(init.success);
  EXPECT_EQ(init.result, channel::Value(channel::Map{{"status_generation", true}}));
  EXPECT_EQ(CallAndAwait("requestPermission").result, channel::Value(true));
  EXPECT_EQ(CallAndAwait("getCoreVersion").result, channel::Value("Xray 1.8.24 (test)"));
  EXPECT_EQ(CallAndAwait("killSwitchArmed").result, channel::Value(false));
  EXPECT_EQ(CallAndAwait("autostartSet", Args({{"enabled", true}})).result, channel::Value(true));
  EXPECT_EQ(CallAndAwait("autostartGet").result, channel::Value(true));
  // A non-map argument falls back to the defaults ("enabled" false).
  CallAndAwait("autostartSet", channel::Value("not a map"));
  // Autostart was on after the step above, so false here shows that the non-map argument was
  // applied as a change to the default and not dropped.
  EXPECT_EQ(CallAndAwait("autostartGet").result, channel::Value(false));
}

TEST_F(FrameTest, SecretsAnswerTextNullOrReadFailure) {
  EXPECT_TRUE(CallAndAwait("secretRead", Args({{"key", "token"}})).result.IsNull());
  EXPECT_EQ(CallAndAwait("secretWrite", Args({{"key", "token"}, {"value", "s3"}})).result,
            channel::Value(true));
  EXPECT_EQ(CallAndAwait("secretRead", Args({{"key", "token"}})).result, channel::Value("s3"));
  EXPECT_EQ(CallAndAwait("secretDelete", Args({{"key", "token"}})).result, channel::Value(true));
  // A deleted key reads as null again, just like one that was never written; only a failed read is
  // an error.
  EXPECT_TRUE(CallAndAwait("secretRead", Args({{"key", "token"}})).result.IsNull());

  // This key is the fake's unreadableKey, so the read fails although nothing was stored under it.
  const channel::Envelope broken = CallAndAwait("secretRead", Args({{"key", "broken"}}));
  EXPECT_FALSE(broken.success);
  EXPECT_EQ(broken.code, "SECRET_READ_FAILED");
  EXPECT_EQ(broken.message, "Secure storage read failed");
  EXPECT_TRUE(broken.details.IsNull());
}

TEST_F(FrameTest, WithoutASecureStoreReadsSayUnavailableAndChangesAnswerFalse) {
  // Stored while the store still runs, so the failing read below cannot be put down to a missing
  // key.
  ASSERT_TRUE(CallAndAwait("secretWrite", Args({{"key", "token"}, {"value", "s3"}})).success);
  system->SetStoreRunning(false);

  const channel::Envelope read = CallAndAwait("secretRead", Args({{"key", "token"}}));
  EXPECT_FALSE(read.success);
  EXPECT_EQ(read.code, "SECRET_STORE_UNAVAILABLE");
  EXPECT_EQ(read.message, "No secure storage is running");
  EXPECT_TRUE(read.details.IsNull());
  // Unlike the read, a change that cannot be made is a normal answer of false, not an error with a
  // code.
  EXPECT_EQ(CallAndAwait("secretWrite", Args({{"key", "token"}, {"value", "x"}})).result,
            channel::Value(false));
  EXPECT_EQ(CallAndAwait("secretDelete", Args({{"key", "token"}})).result, channel::Value(false));
}

// A locked keyring may wait for the user and a core may be slow to answer;
// meanwhile the UI thread must go on answering other calls.
TEST_F(FrameTest, AStalledSecretOrVersionCallLeavesTheUiThreadAnswering) {
  // The gate is held by reference because it owns a mutex and cannot be copied, and because the
  // test must close the very gate the service passes.
  struct Stalled {
    const char* method;
    channel::Value args;
    Gate& gate;
    channel::Value answer;
  };
  // The order matters: the write stores the "s3" that the read then expects, and the delete comes
  // last.
  const Stalled cases[] = {
      {"secretWrite", Args({{"key", "token"}, {"value", "s3"}}), system->secretGate, channel::Value(true)},
      {"secretRead", Args({{"key", "token"}}), system->secretGate, channel::Value("s3")},
      {"secretDelete", Args({{"key", "token"}}), system->secretGate, channel::Value(true)},
      {"getCoreVersion", channel::Value(), engine->versionGate, channel::Value("Xray 1.8.24 (test)")},
  };
  // A gate's arrival count runs on from case to case, so the number to wait for is kept per gate:
  // the three secret calls wait for 1, 2 and 3 arrivals at secretGate, and getCoreVersion for 1 at
  // versionGate.
  std::map<Gate*, int> arrivals;
  for (const Stalled& c : cases) {
    c.gate.Close();
    const int stalled = Call(c.method, c.args);
    // Only once the call has reached the gate is it known to be stuck inside the service; checking
    // earlier could pass merely because it had not begun.
    ASSERT_TRUE(c.gate.WaitForArrivals(++arrivals[&c.gate])) << c.method;

    EXPECT_EQ(CallAndAwait("autostartGet").result, channel::Value(false)) << c.method;
    // The later call has been answered while the earlier one is still held, so the two cannot be
    // sharing a thread.
    EXPECT_FALSE(host.Answered(stalled)) << c.method;

    c.gate.Open();
    EXPECT_EQ(Await(stalled).result, c.answer) << c.method;
  }
  for (const Delivery& delivery : host.Deliveries()) EXPECT_TRUE(delivery.onUiThread);
}

// Secret calls run one at a time in the order asked: a read never overtakes
// the write before it.
TEST_F(FrameTest, SecretCallsKeepTheirOrder) {
  // With the gate closed, the first write cannot finish before the other two calls have been made,
  // so all three are outstanding together.
  system->secretGate.Close();
  const int write = Call("secretWrite", Args({{"key", "token"}, {"value", "first"}}));
  const int overwrite = Call("secretWrite", Args({{"key", "token"}, {"value", "second"}}));
  const int read = Call("secretRead", Args({{"key", "token"}}));
  ASSERT_TRUE(system->secretGate.WaitForArrivals(1));
  system->secretGate.Open();
  EXPECT_EQ(Await(read).result, channel::Value("second"));
  // No separate wait is needed: the calls run in order, so once the read is answered both writes
  // must have been answered too.
  EXPECT_TRUE(host.Answered(write) && host.Answered(overwrite));
}

TEST_F(FrameTest, DelayAnswersArriveOnTheUiThread) {
  const int measured = Call("getServerDelay", Args({{"config", "{}"}, {"url", "http://t"}}));
  const int connected = Call("getConnectedServerDelay", Args({{"url", "http://t"}}));
  EXPECT_EQ(Await(measured).result, channel::Value(std::int32_t{123}));
  // A delay of -1 comes through as an ordinary result, not as an error.
  EXPECT_EQ(Await(connected).result, channel::Value(std::int32_t{-1}));
  for (const Delivery& delivery : host.Deliveries()) EXPECT_TRUE(delivery.onUiThread);
}

TEST_F(FrameTest, EndOfSessionRemovesALeftoverSystemProxy) {
  const int atRegistration = engine->leftoverProxyRemovals();
  // Registration already removes a leftover once, so the messages are measured against that: the
  // count stays 1 after the parameter 0 and becomes 2 after the parameter 1.
  EXPECT_EQ(atRegistration, 1);
  host.DeliverWindowMessage(22, 0);  // the session does not really end
  EXPECT_EQ(engine->leftoverProxyRemovals(), atRegistration);
  host.DeliverWindowMessage(22, 1);
  EXPECT_EQ(engine->leftoverProxyRemovals(), atRegistration + 1);
}

}  // namespace
}  // namespace orvantis::testing

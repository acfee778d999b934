// The programs channel of the real frame: the list comes from a worker of the
// plugin and is answered on the UI thread, the dialog is shown over the
// application's window, and destruction waits for a running enumeration.

#include <gtest/gtest.h>

#include <thread>

#include "plugin/frame/tessel_vless_plugin.h"
#include "tests/plugin/frame/controllable_services.h"
#include "tests/support/test_host.h"

namespace orvantis::testing {
namespace {

using platform::InstalledProgram;
using platform::PickOutcome;

// Members are destroyed in reverse order, so the host goes first, while the window and the
// catalogue it was given still exist.
class ProgramsChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetNativeWindow(&window);
    // The fixture keeps its own share of the catalogue, so its records can still be read after the
    // plugin is destroyed.
    RegisterTesselVlessPlugin(host.registrar(), PluginServices{std::make_shared<ControllableEngine>(),
                                                               std::make_shared<ControllableKillSwitch>(),
                                                               std::make_shared<FakeSystemIntegration>(), catalogue});
  }
  int Call(const std::string& method) { return host.Call(kProgramsChannel, method); }
  channel::Envelope Await(int id) {
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(host.RunUntil([&] { return host.Answered(id); })) << "call " << id;
    return host.Answer(id);
  }

  // Only the address matters: it serves as a window handle that the dialog test can recognise.
  int window = 0;
  std::shared_ptr<ControllableProgramCatalogue> catalogue = std::make_shared<ControllableProgramCatalogue>();
  TestHost host;
};

TEST_F(ProgramsChannelTest, TheListIsMadeOffTheUiThreadAndAnsweredOnIt) {
  // The second program has neither path nor icon. It must still be listed, with an empty id and a
  // null icon.
  catalogue->SetPrograms({
      InstalledProgram{"C:\\Games\\Atlas\\atlas.exe", "Atlas", {0x89, 'P', 'N', 'G'}, true, "installed"},
      InstalledProgram{"", "Notes", {}, true, "installed"},
  });
  catalogue->listGate.Close();
  const int id = Call("spisok");
  // Shows that the enumeration has begun, so the missing answer below means that it is held and
  // not that it never ran.
  ASSERT_TRUE(catalogue->listGate.WaitForArrivals(1));
  EXPECT_FALSE(host.Answered(id));  // the UI thread is free while the list is made
  catalogue->listGate.Open();

  const channel::Envelope answer = Await(id);
  ASSERT_TRUE(answer.success);
  EXPECT_EQ(
      answer.result,
      channel::Value(channel::List{
          channel::Map{{"id", "C:\\Games\\Atlas\\atlas.exe"},
                       {"name", "Atlas"},
                       {"icon", channel::ByteList{0x89, 'P', 'N', 'G'}},
                       {"exists", true},
                       {"source", "installed"}},
          channel::Map{{"id", ""}, {"name", "Notes"}, {"icon", nullptr}, {"exists", true}, {"source", "installed"}},
      }));
  ASSERT_EQ(catalogue->listThreads().size(), 1u);
  // The test's own thread plays the UI thread, so a different id means that the list was made on a
  // worker.
  EXPECT_NE(catalogue->listThreads()[0], std::this_thread::get_id());
  // Other deliveries may be recorded as well, so only the one that belongs to this call is
  // checked.
  for (const Delivery& delivery : host.Deliveries()) {
    if (delivery.callId == id) {
      EXPECT_TRUE(delivery.onUiThread);
    }
  }
}

TEST_F(ProgramsChannelTest, TheDialogAnswersTheChoiceNullOrNotImplemented) {
  const InstalledProgram chosen{"C:\\Tools\\t.exe", "t.exe", {}, true, "running"};
  // Cancelling is a successful call with a null result, while a system without the dialog answers
  // not implemented, so the caller can tell the two apart.
  const struct {
    PickOutcome outcome;
    std::optional<channel::Value> answer;  // none: not implemented
  } cases[] = {
      {PickOutcome::kPicked,
       channel::Value(channel::Map{
           {"id", "C:\\Tools\\t.exe"}, {"name", "t.exe"}, {"icon", nullptr}, {"exists", true}, {"source", "running"}})},
      {PickOutcome::kCancelled, channel::Value()},
      {PickOutcome::kNotOnThisSystem, std::nullopt},
  };
  for (const auto& c : cases) {
    // Only the picked case carries a program; the other two pass an empty one, which must not show
    // up in the answer.
    catalogue->SetPick({c.outcome, c.outcome == PickOutcome::kPicked ? chosen : InstalledProgram{}});
    const int id = Call("vybratExe");
    // Modal: answered before the call returns, on the UI thread.
    ASSERT_TRUE(host.Answered(id));
    if (c.answer) {
      const channel::Envelope answer = host.Answer(id);
      EXPECT_TRUE(answer.success);
      EXPECT_EQ(answer.result, *c.answer);
    } else {
      EXPECT_TRUE(host.AnswerIsNotImplemented(id));
    }
  }
  // One entry for each of the three cases, all with the address given to the host in SetUp.
  EXPECT_EQ(catalogue->pickOwners(), std::vector<void*>(3, &window));
  // A method name the channel does not know gets the same answer as a dialog that the system
  // lacks.
  EXPECT_TRUE(host.AnswerIsNotImplemented(Call("another")));
}

TEST_F(ProgramsChannelTest, DestructionWaitsForARunningEnumeration) {
  catalogue->listGate.Close();
  Call("spisok");
  // Without this wait the destruction could begin before the worker has entered the catalogue, and
  // the test would not cover a running list.
  ASSERT_TRUE(catalogue->listGate.WaitForArrivals(1));
  // Opened from a second thread, because DestroyPlugins keeps this one waiting for the held list.
  std::thread opener([this] { catalogue->listGate.Open(); });
  host.DestroyPlugins();
  // No thread of the plugin is left inside the catalogue once it is gone.
  EXPECT_EQ(catalogue->finishedLists(), 1);
  opener.join();
}

TEST(ProgramsChannelWithoutCatalogue, EveryCallIsNotImplemented) {
  TestHost host;
  // The fourth service is left out, so the plugin is registered without a catalogue.
  RegisterTesselVlessPlugin(host.registrar(), PluginServices{std::make_shared<ControllableEngine>(),
                                                             std::make_shared<ControllableKillSwitch>(),
                                                             std::make_shared<FakeSystemIntegration>()});
  // Both are methods that work when a catalogue is present, so here the refusal comes from its
  // absence and not from an unknown name.
  for (const char* method : {"spisok", "vybratExe"}) {
    EXPECT_TRUE(host.AnswerIsNotImplemented(host.Call(kProgramsChannel, method))) << method;
  }
}

}  // namespace
}  // namespace orvantis::testing

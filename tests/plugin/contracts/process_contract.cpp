/*
 * Runs each system's child programs through StartProcess, RunWithDeadline and RunHidden and checks
 * exit codes, pipes, time-outs and clean-up. The children come from the suite's parameter, so
 * nothing here names a shell or a path of one system. Tests that end a running child first read
 * the id it prints, then ask the system itself through endsWithin, so the handle's own word is not
 * the only proof. Waits for a child to finish are bounded, so a hanging child fails a test instead
 * of stopping the run.
 */
#include "tests/plugin/contracts/process_contract.h"

#include <cstdlib>
#include <optional>

#include "plugin/engine/run_hidden.h"
#include "plugin/platform/run_with_deadline.h"
#include "tests/plugin/contracts/child_output.h"
#include "tests/plugin/system/diagnostics_records.h"

namespace orvantis::testing {

using namespace std::chrono_literals;
using platform::ProcessHandle;
using platform::Stream;

namespace {

// Reads the leading digits and stops at the line break. Text without a number gives 0, which the
// callers rule out before they use the id.
unsigned long IdFrom(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }

TEST_P(ProcessContract, AHandleThatWasNeverFilledIsNotRunningAndClosesHarmlessly) {
  ProcessHandle handle;
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(handle.WaitForExit(0ms), std::nullopt);
  std::string out;
  EXPECT_EQ(handle.Read(Stream::kOutput, out, 0ms), platform::ReadStatus::kEnd);
  handle.Close();
  handle.Close();
  EXPECT_FALSE(handle.IsRunning());
}

TEST_P(ProcessContract, ExitCodesArriveAsTheChildSetThem) {
  // All four fit in the eight bits POSIX keeps of an exit status, so they must arrive unchanged.
  for (const int code : {0, 1, 3, 255}) {
    SCOPED_TRACE(code);
    std::optional<ProcessHandle> process = platform::StartProcess(children().exitsWith(code));
    ASSERT_TRUE(process);
    EXPECT_EQ(process->WaitForExit(30s), code);
    EXPECT_FALSE(process->IsRunning());
  }
}

TEST_P(ProcessContract, OutputAndErrorShareOnePipeOrGetOneEach) {
  platform::ProcessOptions merged = children().writesFirstSecondThird();
  std::optional<ProcessHandle> one = platform::StartProcess(merged);
  ASSERT_TRUE(one);
  // The order "second" before "third" holds only because both streams go through one pipe; the
  // error stream then has nothing of its own and reads as empty.
  EXPECT_EQ(ReadAll(*one, Stream::kOutput), "firstsecondthird");
  EXPECT_EQ(ReadAll(*one, Stream::kError), "");

  platform::ProcessOptions separate = merged;
  separate.output = platform::OutputMode::kSeparate;
  std::optional<ProcessHandle> two = platform::StartProcess(separate);
  ASSERT_TRUE(two);
  // Output is read to its end before error is touched. That works because the texts are tiny: a
  // child that filled the error pipe would block and keep its output open.
  EXPECT_EQ(ReadAll(*two, Stream::kOutput), "firstthird");
  EXPECT_EQ(ReadAll(*two, Stream::kError), "second");
  EXPECT_EQ(two->WaitForExit(30s), 0);
}

TEST_P(ProcessContract, DiscardedOutputNeverHoldsTheChild) {
  // Far more than any pipe holds.
  constexpr int kBytes = 4 << 20;
  // 4 << 20 is 4,194,304 bytes for each of the two streams.
  platform::ProcessOptions unread = children().floodsThenExits(kBytes, 7);
  std::optional<ProcessHandle> held = platform::StartProcess(unread);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->WaitForExit(500ms), std::nullopt);  // a full pipe nobody reads stops its writes
  held->Close();

  platform::ProcessOptions discarded = unread;
  discarded.output = platform::OutputMode::kDiscarded;
  std::optional<ProcessHandle> free = platform::StartProcess(discarded);
  ASSERT_TRUE(free);
  // The child sets code 7 after both floods, so this code shows that neither stream blocked it.
  EXPECT_EQ(free->WaitForExit(30s), 7);
  std::string out;
  // Even with no time to wait the answer is kEnd, since a discarded stream has nothing to read
  // from.
  EXPECT_EQ(free->Read(Stream::kOutput, out, 0ms), platform::ReadStatus::kEnd);
  EXPECT_EQ(free->Read(Stream::kError, out, 0ms), platform::ReadStatus::kEnd);
  EXPECT_EQ(out, "");
}

TEST_P(ProcessContract, WaitingForARunningChildTimesOutAndClosingEndsIt) {
  std::optional<ProcessHandle> process = platform::StartProcess(children().printsIdThenRuns());
  ASSERT_TRUE(process);
  // ReadLine, because this child keeps its output open: ReadAll would wait out its 30 s.
  const unsigned long id = IdFrom(ReadLine(*process));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(process->WaitForExit(300ms), std::nullopt);
  EXPECT_TRUE(process->IsRunning());
  // Checked before Close, so that a wrong id cannot pass for a child that Close ended.
  EXPECT_FALSE(children().endsWithin(id, 0ms));
  process->Close();
  EXPECT_FALSE(process->IsRunning());
  EXPECT_TRUE(children().endsWithin(id, 10s));
  process->Close();  // a second time is harmless
}

TEST_P(ProcessContract, AProgramThatDoesNotExistIsNotStarted) {
  const platform::ProcessOptions missing = children().missingProgram();
  EXPECT_FALSE(platform::StartProcess(missing));
  const platform::CommandResult result = platform::RunWithDeadline(missing, 5s);
  EXPECT_FALSE(result.started);
  // A time-out also gives -1, so callers tell the two apart by `started` and `timedOut`.
  EXPECT_EQ(result.exitCode, -1);
}

TEST_P(ProcessContract, RunWithDeadlineCollectsOutputAndCode) {
  const platform::CommandResult result = platform::RunWithDeadline(children().printsThenExits("hello", 4), 30s);
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.output, "hello");
}

TEST_P(ProcessContract, RunWithDeadlineEndsACommandThatRunsTooLong) {
  const platform::CommandResult result =
      platform::RunWithDeadline(children().printsIdThenRuns(), children().shortDeadline);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, -1);
  // What the child wrote before the deadline is kept in the result, and here it supplies the id.
  const unsigned long id = IdFrom(result.output);
  ASSERT_NE(id, 0u) << result.output;
  EXPECT_TRUE(children().endsWithin(id, 10s));
}

// The command interpreter always exists, so RunHidden's -1 for one that
// cannot start is not reachable here.
TEST_P(ProcessContract, RunHiddenAnswersTheExitCodeAndRecordsOnlyFailures) {
  // A value that neither call below should return, so an unchanged `code` would show.
  int code = -2;
  EXPECT_EQ(RecordsAddedBy([&] { code = engine::RunHidden("exit 0"); }), Records{});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RecordsAddedBy([&] { code = engine::RunHidden("exit 1"); }),
            Records{"source=VpnService phase=operation event=raw_suppressed"});
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace orvantis::testing

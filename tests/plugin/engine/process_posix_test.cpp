// The process helpers on real Linux processes: /bin/sh children, exit codes,
// process groups, deadlines and the hidden command interpreter.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

#include "plugin/engine/run_hidden.h"
#include "plugin/platform/process.h"
#include "plugin/platform/run_with_deadline.h"
#include "tests/plugin/system/diagnostics_records.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;
using platform::ProcessHandle;
using platform::ShellCommand;
using platform::Stream;

// Collects one stream until the process reports its end. The 30 second bound turns a child that
// never closes its side into a failed comparison with the text gathered so far, instead of a test
// that hangs.
std::string ReadAll(ProcessHandle& process, Stream stream) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && process.Read(stream, out, 200ms) != platform::ReadStatus::kEnd) {
  }
  return out;
}

// Stops at the first newline rather than at the end of the stream, since the child keeps running
// with its output open. "4711\n" gives 4711; no text at all gives 0. Callers must refuse 0 before
// using it, because kill() takes pid 0 as the caller's own process group.
pid_t ReadPid(ProcessHandle& process) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end &&
         process.Read(Stream::kOutput, out, 200ms) != platform::ReadStatus::kEnd) {
  }
  return static_cast<pid_t>(std::atoi(out.c_str()));
}

// Gone, or a zombie nobody has reaped yet (the test may run without an init
// that reaps orphans).
bool Ended(pid_t pid) {
  // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists for
  // kill(), which is why its state is read from /proc below.
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name stands in parentheses and may itself hold spaces or a ')', so the last one is
  // searched for. In "123 (sh) Z 1" it is at index 7 and the next three characters are " Z ". A
  // process that vanished after the kill() leaves the line empty, which finds no parenthesis and
  // counts as ended.
  const std::size_t paren = line.rfind(')');
  return paren == std::string::npos || line.compare(paren + 1, 3, " Z ") == 0;
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!Ended(pid)) {
    // Checked after Ended(), so the process is looked at once even with a timeout of zero.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(ProcessPosix, AHandleThatWasNeverFilledIsNotRunningAndClosesHarmlessly) {
  ProcessHandle handle;
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(handle.WaitForExit(0ms), std::nullopt);
  std::string out;
  // An empty handle answers with the end and not with a timeout, so a loop such as the one in
  // ReadAll finishes at once.
  EXPECT_EQ(handle.Read(Stream::kOutput, out, 0ms), platform::ReadStatus::kEnd);
  handle.Close();
  handle.Close();
  EXPECT_FALSE(handle.IsRunning());
}

TEST(ProcessPosix, ExitCodesArriveAsTheCommandSetThem) {
  struct Case {
    const char* command;
    int code;
  };
  // In the last case $$ is the shell's own pid, so the shell kills itself and the expected code is
  // 128 + 9 = 137.
  const Case cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -9 $$", 128 + SIGKILL},  // a signal counts as 128 + its number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::optional<ProcessHandle> process = platform::StartProcess(ShellCommand(c.command));
    ASSERT_TRUE(process);
    // A timeout gives nullopt, which equals no code, so a child that hangs fails here too.
    EXPECT_EQ(process->WaitForExit(30s), c.code);
    EXPECT_FALSE(process->IsRunning());
  }
}

TEST(ProcessPosix, OutputAndErrorShareOnePipeOrGetOneEach) {
  platform::ProcessOptions merged = ShellCommand("printf first; printf second >&2; printf third");
  std::optional<ProcessHandle> one = platform::StartProcess(merged);
  ASSERT_TRUE(one);
  EXPECT_EQ(ReadAll(*one, Stream::kOutput), "firstsecondthird");
  // With one shared pipe the error stream has nothing of its own: it must end empty and not repeat
  // the merged text.
  EXPECT_EQ(ReadAll(*one, Stream::kError), "");

  platform::ProcessOptions separate = merged;
  separate.output = platform::OutputMode::kSeparate;
  std::optional<ProcessHandle> two = platform::StartProcess(separate);
  ASSERT_TRUE(two);
  // Reading one stream to its end before touching the other works because these few bytes fit into
  // the pipe buffers; a child with much error output could block on a full pipe meanwhile.
  EXPECT_EQ(ReadAll(*two, Stream::kOutput), "firstthird");
  EXPECT_EQ(ReadAll(*two, Stream::kError), "second");
}

TEST(ProcessPosix, WaitingForARunningChildTimesOutAndClosingEndsIt) {
  // exec replaces the shell with sleep under the same pid, so the number printed by $$ stays that
  // of the process to be ended.
  std::optional<ProcessHandle> process = platform::StartProcess(ShellCommand("echo $$; exec sleep 30"));
  ASSERT_TRUE(process);
  const pid_t pid = ReadPid(*process);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(process->WaitForExit(300ms), std::nullopt);
  EXPECT_TRUE(process->IsRunning());
  process->Close();
  EXPECT_FALSE(process->IsRunning());
  // Asked without any waiting: the child has to be gone, or at most a zombie, by the time Close()
  // returns.
  EXPECT_TRUE(Ended(pid));
}

TEST(ProcessPosix, ClosingEndsTheChildsWholeGroupOnlyWhenItHasOne) {
  for (const bool ownGroup : {true, false}) {
    SCOPED_TRACE(ownGroup ? "own group" : "no group of its own");
    // $! is the pid of the background sleep, a grandchild of this process. The shell stays in
    // wait, so it is still there when the handle is closed.
    platform::ProcessOptions options = ShellCommand("sleep 30 & echo $!; wait");
    options.endWithThisProcess = ownGroup;
    std::optional<ProcessHandle> process = platform::StartProcess(options);
    ASSERT_TRUE(process);
    const pid_t background = ReadPid(*process);
    ASSERT_GT(background, 0);
    process->Close();
    // With its own group the sleep may take up to 10 seconds to end. Without one it must outlive
    // 500 ms, so EndsWithin() has to answer false, which again equals ownGroup.
    EXPECT_EQ(EndsWithin(background, ownGroup ? 10000ms : 500ms), ownGroup);
    // The survivor belongs to nobody now and would otherwise linger for the rest of its 30
    // seconds.
    if (!ownGroup) kill(background, SIGKILL);
  }
}

// Threads read the environment at any time, so a child's variables must
// never be set in this process.
TEST(ProcessPosix, AChildsOwnVariablesReachItAndNeverThisProcess) {
  // One variable for each way: inherited unchanged, replaced for the child, and known to the child
  // alone.
  setenv("ORVANTIS_TEST_KEPT", "parent", 1);
  setenv("ORVANTIS_TEST_REPLACED", "parent", 1);
  unsetenv("ORVANTIS_TEST_ADDED");
  platform::ProcessOptions options =
      ShellCommand("printf '%s|%s|%s' \"$ORVANTIS_TEST_KEPT\" \"$ORVANTIS_TEST_REPLACED\" \"$ORVANTIS_TEST_ADDED\"");
  // The added value holds spaces, an '=' and letters outside ASCII, so it arrives whole only if
  // the name ends at the first '='.
  options.environment = {{"ORVANTIS_TEST_REPLACED", "child"}, {"ORVANTIS_TEST_ADDED", "пробел и = знак"}};

  std::optional<ProcessHandle> process = platform::StartProcess(options);
  ASSERT_TRUE(process);
  EXPECT_EQ(ReadAll(*process, Stream::kOutput), "parent|child|пробел и = знак");
  EXPECT_STREQ(std::getenv("ORVANTIS_TEST_REPLACED"), "parent");
  EXPECT_EQ(std::getenv("ORVANTIS_TEST_ADDED"), nullptr);
  unsetenv("ORVANTIS_TEST_KEPT");
  unsetenv("ORVANTIS_TEST_REPLACED");
}

TEST(ProcessPosix, AProgramThatDoesNotExistIsNotStarted) {
  platform::ProcessOptions missing;
  missing.program = "/nonexistent/orvantis-no-such-program";
  // The failure must show at the start itself, not as a child that exits with some error code.
  EXPECT_FALSE(platform::StartProcess(missing));
  const platform::CommandResult result = platform::RunWithDeadline(missing, 5s);
  EXPECT_FALSE(result.started);
  // The code is -1 after a timeout as well; only started and timedOut tell the two apart.
  EXPECT_EQ(result.exitCode, -1);
}

TEST(ProcessPosix, RunWithDeadlineCollectsOutputAndCode) {
  const platform::CommandResult result = platform::RunWithDeadline(ShellCommand("printf hello; exit 4"), 30s);
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.output, "hello");
}

TEST(ProcessPosix, RunWithDeadlineEndsACommandThatRunsTooLong) {
  // What was printed before the deadline has to survive it, because the pid checked below comes
  // from that output.
  const platform::CommandResult result = platform::RunWithDeadline(ShellCommand("echo $$; exec sleep 30"), 300ms);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, -1);
  const pid_t pid = static_cast<pid_t>(std::atoi(result.output.c_str()));
  ASSERT_GT(pid, 0) << result.output;
  EXPECT_TRUE(Ended(pid));
}

// /bin/sh always exists, so RunHidden's -1 for an interpreter that cannot
// start is not reachable here.
TEST(ProcessPosix, RunHiddenAnswersTheExitCodeAndRecordsOnlyFailures) {
  // Neither run answers -2, so a call that never assigned the code would be noticed.
  int code = -2;
  EXPECT_EQ(RecordsAddedBy([&] { code = engine::RunHidden("exit 0"); }), Records{});
  EXPECT_EQ(code, 0);
  // The expected record names neither the command nor its exit code.
  EXPECT_EQ(RecordsAddedBy([&] { code = engine::RunHidden("exit 1"); }),
            Records{"source=VpnService phase=operation event=raw_suppressed"});
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace orvantis::testing

// The process helpers on real Linux processes: the shared contract with /bin/sh
// children, and what only POSIX has (signals, process groups, the environment).

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

#include "plugin/platform/process.h"
#include "tests/plugin/contracts/child_output.h"
#include "tests/plugin/contracts/process_contract.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;
using platform::ProcessHandle;
using platform::ShellCommand;
using platform::Stream;

// Gives 0 when the child printed no number. Callers must check for that before any kill, since pid
// 0 means the caller's own process group.
pid_t ReadPid(ProcessHandle& process) { return static_cast<pid_t>(std::atoi(ReadLine(process).c_str())); }

// Gone, or a zombie nobody has reaped yet (the test may run without an init
// that reaps orphans).
bool Ended(pid_t pid) {
  // Signal 0 sends nothing and only asks whether the process exists. Other errors, such as a lack
  // of rights, mean that it does.
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The second field is the program's name in parentheses and may itself hold blanks or a ')', so
  // the state is looked for after the last one: in "1234 (sleep) Z 1" the text there starts with "
  // Z ".
  const std::size_t paren = line.rfind(')');
  // Without any ')' the file could not be read, which means the process went away after the kill
  // check.
  return paren == std::string::npos || line.compare(paren + 1, 3, " Z ") == 0;
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The process is looked at before the clock, so a timeout of 0 ms still asks once, as the shared
  // suite does.
  while (!Ended(pid)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The lambdas capture nothing, which lets them become the struct's plain function pointers. In
// printsIdThenRuns `exec` puts sleep in the shell's own process, so the id from $$ stays right and
// ending that one process is enough.
const ChildPrograms kShellChildren{
    .exitsWith = [](int code) { return ShellCommand("exit " + std::to_string(code)); },
    .writesFirstSecondThird = [] { return ShellCommand("printf first; printf second >&2; printf third"); },
    .printsThenExits = [](const std::string& text,
                          int code) { return ShellCommand("printf '" + text + "'; exit " + std::to_string(code)); },
    .floodsThenExits =
        [](int bytes, int code) {
          const std::string count = std::to_string(bytes);
          // The output is flooded before the error stream, so a child nobody reads is already
          // stuck in its first head.
          return ShellCommand("head -c " + count + " /dev/zero; head -c " + count + " /dev/zero >&2; exit " +
                              std::to_string(code));
        },
    .printsIdThenRuns = [] { return ShellCommand("echo $$; exec sleep 30"); },
    .missingProgram =
        [] {
          platform::ProcessOptions missing;
          missing.program = "/nonexistent/orvantis-no-such-program";
          return missing;
        },
    .endsWithin = [](unsigned long id,
                     std::chrono::milliseconds within) { return EndsWithin(static_cast<pid_t>(id), within); },
    .shortDeadline = 300ms,
};

INSTANTIATE_TEST_SUITE_P(Posix, ProcessContract, ::testing::Values(&kShellChildren));

TEST(ProcessPosix, AChildEndedByASignalExitsWith128PlusItsNumber) {
  // $$ is the shell itself, so the child dies by signal 9 and the expected code is 128 + 9 = 137.
  std::optional<ProcessHandle> process = platform::StartProcess(ShellCommand("kill -9 $$"));
  ASSERT_TRUE(process);
  EXPECT_EQ(process->WaitForExit(30s), 128 + SIGKILL);
  EXPECT_FALSE(process->IsRunning());
}

TEST(ProcessPosix, ClosingEndsTheChildsWholeGroupOnlyWhenItHasOne) {
  for (const bool ownGroup : {true, false}) {
    SCOPED_TRACE(ownGroup ? "own group" : "no group of its own");
    // $! is the id of the background sleep, a grandchild of this test. The `wait` keeps the shell
    // alive, so it is Close that ends it.
    platform::ProcessOptions options = ShellCommand("sleep 30 & echo $!; wait");
    options.endWithThisProcess = ownGroup;
    std::optional<ProcessHandle> process = platform::StartProcess(options);
    ASSERT_TRUE(process);
    const pid_t background = ReadPid(*process);
    ASSERT_GT(background, 0);
    process->Close();
    // With a group of its own the sleep must be gone within 10 s; without one it must still run
    // after 500 ms. In both cases the answer equals `ownGroup`.
    EXPECT_EQ(EndsWithin(background, ownGroup ? 10000ms : 500ms), ownGroup);
    // The survivor would otherwise sleep on after the test for the rest of its 30 s.
    if (!ownGroup) kill(background, SIGKILL);
  }
}

// Threads read the environment at any time, so a child's variables must
// never be set in this process.
TEST(ProcessPosix, AChildsOwnVariablesReachItAndNeverThisProcess) {
  // One variable for each case: KEPT is set only in the parent, REPLACED in both, ADDED only for
  // the child.
  setenv("ORVANTIS_TEST_KEPT", "parent", 1);
  setenv("ORVANTIS_TEST_REPLACED", "parent", 1);
  unsetenv("ORVANTIS_TEST_ADDED");
  platform::ProcessOptions options =
      ShellCommand("printf '%s|%s|%s' \"$ORVANTIS_TEST_KEPT\" \"$ORVANTIS_TEST_REPLACED\" \"$ORVANTIS_TEST_ADDED\"");
  // The value holds blanks, letters beyond ASCII and an '=', so a child's entry must be split at
  // its first '=' only.
  options.environment = {{"ORVANTIS_TEST_REPLACED", "child"}, {"ORVANTIS_TEST_ADDED", "пробел и = знак"}};

  std::optional<ProcessHandle> process = platform::StartProcess(options);
  ASSERT_TRUE(process);
  EXPECT_EQ(ReadAll(*process, Stream::kOutput), "parent|child|пробел и = знак");
  // Read after the child has run: the parent still has its own value, and the added name is
  // unknown to it.
  EXPECT_STREQ(std::getenv("ORVANTIS_TEST_REPLACED"), "parent");
  EXPECT_EQ(std::getenv("ORVANTIS_TEST_ADDED"), nullptr);
  unsetenv("ORVANTIS_TEST_KEPT");
  unsetenv("ORVANTIS_TEST_REPLACED");
}

}  // namespace
}  // namespace orvantis::testing

// The process helpers on real Windows processes (under Wine): the shared
// contract with the probe program as the child, and what only Windows has
// (argument quoting, kill-on-close jobs, the handle list, the interpreter).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "plugin/platform/process.h"
#include "tests/plugin/contracts/process_contract.h"
#include "tests/plugin/windows/process_checks.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;
using platform::OutputMode;
using platform::ProcessHandle;
using platform::ProcessOptions;
using platform::Stream;

// The arguments are commands the probe runs in order, so Probe({"out", "hello", "exit", "4"})
// describes a child that writes hello and ends with code 4. The other options keep their defaults;
// a test that needs another output mode, job setting or environment changes them before starting.
ProcessOptions Probe(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.program = ProgramFolder() / "process_probe.exe";
  options.arguments = std::move(arguments);
  return options;
}

// Parsing stops at the first character that is not a digit, so "1234\n" gives 1234. Text without a
// leading number gives 0, which the probe's spawn also writes when it could not start a copy, so
// callers check for 0 before using the id.
DWORD IdFrom(const std::string& line) { return static_cast<DWORD>(std::strtoul(line.c_str(), nullptr, 10)); }

const ChildPrograms kProbeChildren{
    .exitsWith =
        [](int code) {
          return Probe({"exit", std::to_string(code)});
        },
    .writesFirstSecondThird =
        [] {
          return Probe({"out", "first", "err", "second", "out", "third"});
        },
    .printsThenExits =
        [](const std::string& text, int code) {
          return Probe({"out", text, "exit", std::to_string(code)});
        },
    .floodsThenExits =
        [](int bytes, int code) {
          return Probe({"flood", std::to_string(bytes), "exit", std::to_string(code)});
        },
    .printsIdThenRuns =
        [] {
          return Probe({"pid", "sleep"});
        },
    .missingProgram =
        [] {
          ProcessOptions missing;
          missing.program = ProgramFolder() / "no such program.exe";
          return missing;
        },
    .endsWithin = [](unsigned long id,
                     std::chrono::milliseconds within) { return ProcessEnds(static_cast<DWORD>(id), within); },
    // Wine takes a while to start a process.
    .shortDeadline = 1500ms,
};

INSTANTIATE_TEST_SUITE_P(Windows, ProcessContract, ::testing::Values(&kProbeChildren));

TEST(ProcessWin, ExitCodesArriveAsTheProgramSetThem) {
  struct Case {
    ProcessOptions options;
    int code;
  };
  const Case cases[] = {
      // 259 is STILL_ACTIVE, what GetExitCodeProcess also answers for a running process.
      {Probe({"exit", "259"}), 259},
      {platform::ShellCommand("exit 3"), 3},
      {platform::ShellCommand("exit 0"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.program.string() + " " + c.options.verbatimArguments +
                 (c.options.arguments.empty() ? "" : c.options.arguments[1]));
    std::optional<ProcessHandle> process = platform::StartProcess(c.options);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->WaitForExit(30s), c.code);
    EXPECT_FALSE(process->IsRunning());
  }
}

TEST(ProcessWin, ArgumentsArriveUnchanged) {
  // Each entry strains the quoting of the single command line that the child splits again with
  // CommandLineToArgvW. An empty argument needs quotes to exist at all, and the last backslash of
  // the folder with spaces must be doubled or it would escape the closing quote. Two backslashes
  // before a quote have to travel as five: four for the pair and one for the quote.
  const std::vector<std::string> arguments = {
      "plain", "two words", "", "trailing\\", "C:\\folder with space\\", "in\"side",
      "\"quoted\"", "back\\\\\"slash", "tab\there", "Орвантис ✓",
  };
  // "args" has to come first: it makes the probe treat all that follows as data, where "plain"
  // would otherwise be an unknown command and end it with code 100.
  std::vector<std::string> command = {"args"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::optional<ProcessHandle> process = platform::StartProcess(Probe(command));
  ASSERT_TRUE(process);
  std::string expected;
  // The brackets make the borders visible: an empty argument shows as "[]", and one split at its
  // space would give two lines.
  for (const std::string& argument : arguments) expected += "[" + argument + "]\n";
  EXPECT_EQ(ReadAll(*process, Stream::kOutput), expected);
  EXPECT_EQ(process->WaitForExit(30s), 0);
}

TEST(ProcessWin, ClosingTakesTheChildsOwnChildrenAlongOnlyInAJob) {
  for (const bool inJob : {true, false}) {
    SCOPED_TRACE(inJob ? "in a job" : "without a job");
    ProcessOptions options = Probe({"spawn", "sleep"});
    options.endWithThisProcess = inJob;
    std::optional<ProcessHandle> process = platform::StartProcess(options);
    ASSERT_TRUE(process);
    // This is the id of the copy the child spawned, not of the child itself.
    const DWORD grandchild = IdFrom(ReadLine(*process));
    ASSERT_NE(grandchild, 0u);
    process->Close();
    // In a job the grandchild must be gone within 10 s. Without one it must outlive the wait,
    // which then always runs its full length and is therefore kept to 500 ms.
    EXPECT_EQ(ProcessEnds(grandchild, inJob ? 10000ms : 500ms), inJob);
    if (!inJob) {
      // Nothing else ends a sleeper that was started outside a job, so the test kills it rather
      // than leave it waiting forever.
      HANDLE left = OpenProcess(PROCESS_TERMINATE, FALSE, grandchild);
      if (left != nullptr) {
        TerminateProcess(left, 0);
        CloseHandle(left);
      }
    }
  }
}

TEST(ProcessWin, AChildInAJobDiesWithTheProcessThatStartedIt) {
  // The holder plays a plugin process that crashes: it is killed outright,
  // and only its job handle closing can end the probe it started.
  ProcessOptions holder;
  holder.program = ProgramFolder() / "job_holder.exe";
  holder.arguments = {(ProgramFolder() / "process_probe.exe").string()};
  // The holder stays out of a job of this test. Otherwise closing it could take the probe along
  // through that job, and the test would pass even if the holder's own job did nothing.
  holder.endWithThisProcess = false;
  std::optional<ProcessHandle> process = platform::StartProcess(holder);
  ASSERT_TRUE(process);
  // The holder passes on the line its probe wrote, so this id belongs to the process two levels
  // down.
  const DWORD probe = IdFrom(ReadLine(*process));
  ASSERT_NE(probe, 0u);
  EXPECT_FALSE(ProcessEnds(probe, 0ms));
  process->Close();
  EXPECT_TRUE(ProcessEnds(probe));
}

// Other threads of the host read the environment and may hold inheritable
// handles of their own: a child gets its variables and its pipes, nothing
// is set in this process and nothing else is inherited.
TEST(ProcessWin, AChildGetsItsOwnVariablesAndOnlyItsOwnHandles) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"ORVANTIS_TEST_REPLACED", L"parent"));
  // TRUE marks the event as inheritable, so a child started with plain handle inheritance would
  // receive it.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE stray = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(stray, nullptr);
  // An inherited handle keeps its numeric value in the child, so passing the number is enough for
  // the probe to try to signal the event.
  ProcessOptions options = Probe({"env", "ORVANTIS_TEST_REPLACED", "env", "ORVANTIS_TEST_ADDED", "set",
                                  std::to_string(reinterpret_cast<std::uintptr_t>(stray))});
  // Names differ from the parent's only in case: Windows treats them as one.
  options.environment = {{"orvantis_test_replaced", "child"}, {"ORVANTIS_TEST_ADDED", "значение = 1"}};

  std::optional<ProcessHandle> process = platform::StartProcess(options);
  ASSERT_TRUE(process);
  std::string out;
  // Read appends to the text, and a timeout just goes round again; the loop ends when the child
  // has closed its output.
  while (process->Read(Stream::kOutput, out, 1s) != platform::ReadStatus::kEnd) {
  }
  EXPECT_EQ(out, "child\nзначение = 1\n");
  // The child could only signal the event through an inherited handle.
  EXPECT_EQ(WaitForSingleObject(stray, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  wchar_t value[64] = {};
  // The call returns the length of the value, 6 for "parent", and 0 for a variable that does not
  // exist.
  EXPECT_GT(GetEnvironmentVariableW(L"ORVANTIS_TEST_REPLACED", value, 64), 0u);
  EXPECT_EQ(std::wstring(value), L"parent");
  EXPECT_EQ(GetEnvironmentVariableW(L"ORVANTIS_TEST_ADDED", value, 64), 0u);
  CloseHandle(stray);
  SetEnvironmentVariableW(L"ORVANTIS_TEST_REPLACED", nullptr);
}

TEST(ProcessWin, AProgramInAFolderWithCyrillicAndSymbolsRuns) {
  // The name mixes a space, Cyrillic and a check mark. Windows-1251, for one, has the letters but
  // not the mark, so a path squeezed through that code page would no longer name this folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"Орвантис ✓";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(ProgramFolder() / "process_probe.exe", folder / "process_probe.exe",
                             std::filesystem::copy_options::overwrite_existing);
  ProcessOptions options;
  options.program = folder / "process_probe.exe";
  options.arguments = {"cwd", "out", "привет ✓", "exit", "7"};
  options.workingFolder = folder;
  std::optional<ProcessHandle> process = platform::StartProcess(options);
  ASSERT_TRUE(process);
  // u8string gives UTF-8 whatever the active code page is, matching what the probe writes. Its
  // characters are char8_t, hence the copy into a std::string for the comparison.
  const std::u8string utf8 = folder.u8string();
  const std::string expectedFolder(utf8.begin(), utf8.end());
  EXPECT_EQ(ReadAll(*process, Stream::kOutput), expectedFolder + "\nпривет ✓");
  EXPECT_EQ(process->WaitForExit(30s), 7);
  process->Close();
  std::error_code ignored;
  // With an error code the call does not throw, so a folder that cannot be removed does not fail
  // the test.
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace orvantis::testing

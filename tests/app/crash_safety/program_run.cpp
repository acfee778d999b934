#include "tests/app/crash_safety/program_run.h"

#include <signal.h>

#include <fstream>
#include <iterator>

namespace orvantis::testing {
namespace {

// The program's runtime folder (its private files, the core's configuration
// among them) inside its temporary folder, where the test looks for leftovers.
std::filesystem::path privateFolderIn(const std::filesystem::path& temp) {
  const std::filesystem::path folder = temp / "runtime";
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  return folder;
}

}  // namespace

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::filesystem::path& temp,
                       std::filesystem::path errorFile)
    : errorFile_(std::move(errorFile)),
      process_({program.string()},
               {"TMPDIR=" + temp.string(), "XDG_RUNTIME_DIR=" + privateFolderIn(temp).string(),
                "QT_QPA_PLATFORM=offscreen",
                // Debug lines of the category "orvantis.debug", with the time since the start.
                "QT_LOGGING_RULES=orvantis.debug.debug=true", "QT_FORCE_STDERR_LOGGING=1",
                "QT_MESSAGE_PATTERN=%{time process} %{category}: %{message}"},
               errorFile_.string()) {}

std::string ProgramRun::errorOutput() const {
  std::ifstream in(errorFile_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ProgramRun::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return errorOutput().find(text) != std::string::npos || !ProcessIsRunning(pid()); },
                   timeout) &&
         errorOutput().find(text) != std::string::npos;
}

bool ProgramRun::kill() {
  if (!signal(SIGKILL)) return false;
  return process_.WaitForExit(std::chrono::seconds(10)).has_value();
}

}  // namespace orvantis::testing

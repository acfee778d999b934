// This user's running processes, by the executable each one runs.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "plugin/platform/installed_programs.h"
#include "plugin/platform/posix/program_sources.h"

namespace orvantis::platform {
namespace {

// Bounds the entries visited in /proc, including those skipped, not the programs added.
constexpr std::size_t kMostProcesses = 8192;

// Process folders are named by pid: "1234" passes, "self" does not.
bool IsProcessFolder(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  for (char c : name) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return !name.empty();
}

}  // namespace

void AddRunningPrograms(ProgramCollector& collector) {
  // Only a failure of the listing itself sets this and ends the loop; if /proc cannot be opened,
  // nothing is added.
  std::error_code error;
  std::filesystem::directory_iterator it("/proc", error);
  const uid_t me = getuid();
  for (std::size_t seen = 0; !error && it != std::filesystem::directory_iterator() && seen < kMostProcesses;
       it.increment(error), ++seen) {
    if (!IsProcessFolder(it->path())) continue;
    struct stat owner {};
    // A process may exit between the listing and this call, so a failed stat just skips it.
    if (stat(it->path().c_str(), &owner) != 0 || owner.st_uid != me) continue;
    // Separate from the listing's error, so one process whose link cannot be read does not stop
    // the walk.
    std::error_code unreadable;
    // Kernel threads have no executable; a replaced one reads " (deleted)".
    const std::filesystem::path program = std::filesystem::read_symlink(it->path() / "exe", unreadable);
    if (unreadable || !program.is_absolute() || program.string().ends_with(" (deleted)")) continue;
    if (!IsUserProgram(program) || !std::filesystem::is_regular_file(program, unreadable)) continue;
    collector.AddExecutable(program.filename().string(), program.string(), kSourceRunning, {});
  }
}

}  // namespace orvantis::platform

#include "plugin/platform/autostart.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "plugin/platform/executable_path.h"
#include "plugin/platform/posix/atomic_file.h"
#include "plugin/platform/posix/config_folder.h"
#include "plugin/platform/posix/desktop_entry.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::system {
namespace {

constexpr mode_t kEntryMode = 0644;

std::optional<std::filesystem::path> EntryFile() {
  const std::optional<std::filesystem::path> config = platform::ConfigFolder();
  if (!config) return std::nullopt;
  return *config / "autostart" / "orvantis.desktop";
}

// An empty file gives an empty string, while none means that it could not be opened or that
// reading broke off.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

void Record() { native_diagnostics::Emit("TesselVless", "operation", "raw_suppressed"); }

}  // namespace

// Empty when the executable's path is unknown; ReadAutostart then leaves the entry as it is and
// WriteAutostart declines to enable.
NativeText AutostartCommand() {
  const std::string program = platform::CurrentExecutablePath();
  if (program.empty()) return {};
  return platform::AutostartExecValue(program);
}

bool ReadAutostart() {
  const std::optional<std::filesystem::path> file = EntryFile();
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) return false;
  std::optional<std::string> content = ReadText(*file);
  if (!content) return false;
  const std::optional<platform::TextSpan> exec = platform::FindExecValue(*content);
  if (!exec) return false;

  // Only the Exec value is replaced, so whatever else the user's desktop
  // keeps in the entry survives.
  const std::string command = AutostartCommand();
  // The comparison covers the escaped text exactly as it stands in the file, so an entry that is
  // already current causes no write.
  if (!command.empty() && content->compare(exec->offset, exec->length, command) != 0) {
    content->replace(exec->offset, exec->length, command);
    platform::ReplaceFileContent(*file, *content, kEntryMode);
    Record();
  }
  return true;
}

bool WriteAutostart(bool enabled) {
  const std::optional<std::filesystem::path> file = EntryFile();
  if (!file) {
    Record();
    return false;
  }
  if (enabled) {
    const std::string command = AutostartCommand();
    if (command.empty()) return false;
    if (platform::ReplaceFileContent(*file, platform::AutostartDesktopEntry(command), kEntryMode)) return true;
    Record();
    return false;
  }
  std::error_code error;
  // A missing file is no error for remove().
  std::filesystem::remove(*file, error);
  if (!error) return true;
  Record();
  return false;
}

}  // namespace orvantis::system

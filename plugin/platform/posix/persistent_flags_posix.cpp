/*
 * Keeps named on/off flags in one text file under the user's configuration folder. A read loads
 * the file and looks for the name; a write loads it, changes or adds one entry and replaces the
 * content under a mutex. Nothing is cached, so each call sees the file as it is at that moment.
 */
#include "plugin/platform/persistent_flags.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin/platform/posix/atomic_file.h"
#include "plugin/platform/posix/config_folder.h"

namespace orvantis::system {
namespace {

using Flags = std::vector<std::pair<std::string, bool>>;

// Writes read, change and replace the whole file; one at a time in this process.
std::mutex writeMutex;

std::optional<std::filesystem::path> FlagsFile() {
  const std::optional<std::filesystem::path> config = platform::ConfigFolder();
  if (!config) return std::nullopt;
  return *config / "orvantis" / "native-flags";
}

// name=0 and name=1 lines in file order; anything else is skipped.
Flags Load(const std::filesystem::path& file) {
  // A file that cannot be opened gives no lines and so no flags. The first '=' splits a line, so
  // "a=b=1" has the value "b=1" and is skipped.
  Flags flags;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals == 0 || equals == std::string::npos) continue;
    const std::string_view value = std::string_view(line).substr(equals + 1);
    if (value != "0" && value != "1") continue;
    flags.emplace_back(line.substr(0, equals), value == "1");
  }
  return flags;
}

std::string Serialize(const Flags& flags) {
  std::string text;
  for (const auto& [name, on] : flags) text += name + (on ? "=1\n" : "=0\n");
  return text;
}

}  // namespace

// An unknown name, a missing file and a missing configuration folder all read as false. The first
// matching line decides.
bool ReadFlag(const std::string& name) {
  const std::optional<std::filesystem::path> file = FlagsFile();
  if (!file) return false;
  for (const auto& [flag, on] : Load(*file)) {
    if (flag == name) return on;
  }
  return false;
}

bool WriteFlag(const std::string& name, bool on) {
  // These characters would break the line format or the name within it. The explicit length 4
  // keeps the NUL in the set.
  if (name.empty() || name.find_first_of(std::string_view("=\n\r\0", 4)) != std::string::npos) return false;
  const std::optional<std::filesystem::path> file = FlagsFile();
  if (!file) return false;

  const std::lock_guard<std::mutex> lock(writeMutex);
  Flags flags = Load(*file);
  bool found = false;
  // No early exit: duplicates of a name are all updated, so they cannot disagree.
  for (auto& [flag, value] : flags) {
    if (flag == name) {
      value = on;
      found = true;
    }
  }
  if (!found) flags.emplace_back(name, on);
  // Private to the user, like the rest of the plugin's state.
  return platform::ReplaceFileContent(*file, Serialize(flags), 0600);
}

}  // namespace orvantis::system

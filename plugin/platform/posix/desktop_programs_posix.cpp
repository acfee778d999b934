// Programs of the XDG application entries (.desktop files).

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "plugin/platform/installed_programs.h"
#include "plugin/platform/posix/program_sources.h"

namespace orvantis::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMostEntriesPerFolder = 4096;
constexpr int kDeepestFolder = 5;
constexpr std::uintmax_t kLargestEntryFile = 256 * 1024;
constexpr std::array<std::string_view, 4> kOwnPrograms = {"orvantis", "orvantis_preview", "xray", "tun2socks"};

std::optional<fs::path> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

// The file format's string escapes: \s \n \t \r \\.
std::string Unescaped(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        text += ' ';
        break;
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case '\\':
        text += '\\';
        break;
      default:
        text += '\\';
        text += value[i];
        break;
    }
  }
  return text;
}

// The Exec value split into arguments: double quotes group, and inside them
// a backslash escapes " ` $ and itself. Field codes (%f, %U, ...) are dropped
// and %% stands for %.
std::vector<std::string> ExecArguments(std::string_view exec) {
  std::vector<std::string> arguments;
  std::string current;
  bool inWord = false;
  bool quoted = false;
  auto finish = [&] {
    if (inWord) {
      const bool fieldCode = current.size() == 2 && current[0] == '%' && current[1] != '%';
      if (!fieldCode) {
        std::string kept;
        for (std::size_t i = 0; i < current.size(); ++i) {
          kept += current[i];
          if (current[i] == '%' && i + 1 < current.size() && current[i + 1] == '%') ++i;
        }
        arguments.push_back(std::move(kept));
      }
    }
    current.clear();
    inWord = false;
  };
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      finish();
    } else if (c == '"') {
      quoted = true;
      inWord = true;
    } else {
      current += c;
      inWord = true;
    }
  }
  if (quoted) return {};  // an unterminated quote starts nothing
  finish();
  return arguments;
}

bool IsExecutableFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// The values of the [Desktop Entry] group, unescaped; the first of a key counts.
std::map<std::string, std::string> EntryValues(std::istream& file) {
  std::map<std::string, std::string> values;
  std::string line;
  bool inEntry = false;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inEntry || equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    std::string_view value = std::string_view(line).substr(equals + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    values.emplace(std::move(key), Unescaped(value));
  }
  return values;
}

bool IsTrue(const std::map<std::string, std::string>& values, const char* key) {
  const auto it = values.find(key);
  return it != values.end() && it->second == "true";
}

void AddEntry(ProgramCollector& collector, const fs::path& file, const std::vector<fs::path>& dataFolders) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error || size > kLargestEntryFile) return;
  std::ifstream stream(file);
  const std::map<std::string, std::string> values = EntryValues(stream);
  const auto type = values.find("Type");
  const auto name = values.find("Name");
  if (type == values.end() || type->second != "Application" || name == values.end() || IsTrue(values, "NoDisplay") ||
      IsTrue(values, "Hidden")) {
    return;
  }
  const auto exec = values.find("Exec");
  const char* path = std::getenv("PATH");
  const std::optional<fs::path> program =
      exec == values.end() ? std::nullopt : ProgramOfExec(exec->second, path != nullptr ? path : "");
  if (!program) {
    collector.AddNameOnly(name->second, kSourceInstalled);
    return;
  }
  if (!IsUserProgram(*program)) return;
  const auto icon = values.find("Icon");
  const std::string iconValue = icon == values.end() ? std::string() : icon->second;
  collector.AddExecutable(name->second, program->string(), kSourceInstalled,
                          [&] { return ThemeIconPng(iconValue, dataFolders); });
}

// The entries under one applications folder with their desktop file ids
// (the path below the folder, "/" turned into "-"), in name order.
std::vector<std::pair<std::string, fs::path>> EntriesUnder(const fs::path& folder) {
  std::vector<std::pair<std::string, fs::path>> entries;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (std::size_t seen = 0; !error && it != fs::recursive_directory_iterator() && seen < kMostEntriesPerFolder;
       it.increment(error), ++seen) {
    if (it.depth() > kDeepestFolder) {
      it.disable_recursion_pending();
      continue;
    }
    std::error_code kind;
    if (!it->is_regular_file(kind) || it->path().extension() != ".desktop") continue;
    std::string id = it->path().lexically_relative(folder).string();
    std::replace(id.begin(), id.end(), '/', '-');
    entries.emplace_back(std::move(id), it->path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

std::vector<fs::path> DataFolders() {
  std::vector<fs::path> folders;
  if (std::optional<fs::path> home = AbsoluteVariable("XDG_DATA_HOME")) {
    folders.push_back(*home);
  } else if (std::optional<fs::path> user = AbsoluteVariable("HOME")) {
    folders.push_back(*user / ".local" / "share");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream list(dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share");
  for (std::string folder; std::getline(list, folder, ':');) {
    if (!folder.empty() && folder[0] == '/') folders.emplace_back(folder);
  }
  return folders;
}

std::optional<fs::path> ProgramOfExec(std::string_view exec, std::string_view searchPath) {
  const std::vector<std::string> arguments = ExecArguments(exec);
  if (arguments.empty() || arguments[0].empty()) return std::nullopt;
  const fs::path first(arguments[0]);
  std::optional<fs::path> found;
  if (first.is_absolute()) {
    if (IsExecutableFile(first)) found = first;
  } else if (arguments[0].find('/') == std::string::npos) {
    std::stringstream folders{std::string(searchPath)};
    for (std::string folder; !found && std::getline(folders, folder, ':');) {
      if (!folder.empty() && folder[0] == '/' && IsExecutableFile(fs::path(folder) / first)) {
        found = fs::path(folder) / first;
      }
    }
  }
  if (!found) return std::nullopt;
  std::error_code error;
  fs::path real = fs::canonical(*found, error);
  if (error) return std::nullopt;
  return real;
}

bool IsUserProgram(const fs::path& path) {
  const std::string name = path.filename().string();
  return std::find(kOwnPrograms.begin(), kOwnPrograms.end(), name) == kOwnPrograms.end();
}

void AddDesktopPrograms(ProgramCollector& collector) {
  const std::vector<fs::path> dataFolders = DataFolders();
  // An entry of an earlier folder hides one with the same id in a later one,
  // even when it hides itself.
  std::set<std::string> seen;
  for (const fs::path& folder : dataFolders) {
    for (const auto& [id, file] : EntriesUnder(folder / "applications")) {
      if (seen.insert(id).second) AddEntry(collector, file, dataFolders);
    }
  }
}

}  // namespace orvantis::platform

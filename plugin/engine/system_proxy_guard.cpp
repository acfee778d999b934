#include "plugin/engine/system_proxy_guard.h"

#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <system_error>

#include "plugin/platform/known_folders.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

constexpr char kHeader[] = "orvantis-system-proxy 1";

struct Backup {
  platform::ProxySettings previous;
  platform::ProxySettings ours;
};

std::string Escape(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else escaped += c;
  }
  return escaped;
}

std::string Unescape(const std::string& value) {
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      plain += value[i];
      continue;
    }
    const char next = value[++i];
    plain += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return plain;
}

bool Save(const std::filesystem::path& file, const Backup& backup) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << kHeader << '\n';
    for (const auto& [key, value] : backup.previous) out << "previous " << key << ' ' << Escape(value) << '\n';
    for (const auto& [key, value] : backup.ours) out << "ours " << key << ' ' << Escape(value) << '\n';
    out.flush();
    if (!out) return false;
  }
  std::filesystem::rename(temporary, file, error);
  return !error;
}

// None when the text is not a backup this system could give back.
std::optional<Backup> Parse(std::istream& in) {
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return std::nullopt;
  Backup backup;
  while (std::getline(in, line)) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const std::string side = line.substr(0, first);
    const std::string key = line.substr(first + 1, second - first - 1);
    std::string value = Unescape(line.substr(second + 1));
    if (side == "previous") backup.previous[key] = std::move(value);
    else if (side == "ours") backup.ours[key] = std::move(value);
    else return std::nullopt;
  }
  if (!platform::CanWrite(backup.previous) || !platform::CanWrite(backup.ours)) return std::nullopt;
  return backup;
}

// A damaged backup is moved aside under a name of its own, never over an
// earlier one, so it can be looked at later and never blocks a start.
void SetAside(const std::filesystem::path& file) {
  native_diagnostics::Emit("ProxyService", "storage", "storage_failure");
  std::error_code error;
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const std::filesystem::path aside = file.string() + ".damaged-" + std::to_string(attempt);
    if (std::filesystem::exists(aside, error) || error) continue;
    std::filesystem::rename(file, aside, error);
    return;
  }
}

// None when there is no backup; a damaged one is set aside and counts as none.
std::optional<Backup> Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::optional<Backup> backup = Parse(in);
  in.close();
  if (!backup) SetAside(file);
  return backup;
}

// Every value is written on its own, so a run that died while applying or
// restoring leaves some of ours and some of the user's. Only that mix (or all
// ours) is ours to restore; any third value means someone else changed the
// settings since.
bool StillOurs(const platform::ProxySettings& current, const Backup& backup) {
  bool anyOurs = false;
  for (const auto& [key, value] : backup.ours) {
    const auto it = current.find(key);
    if (it == current.end()) return false;
    if (it->second == value) {
      anyOurs = true;
      continue;
    }
    const auto previous = backup.previous.find(key);
    if (previous == backup.previous.end() || previous->second != it->second) return false;
  }
  return anyOurs;
}

void Forget(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::remove(file, error);
}

}  // namespace

std::optional<SystemProxyGuard> SystemProxyGuard::ForCurrentUser() {
  std::optional<std::filesystem::path> base = platform::LocalAppDataFolder();
  if (!base) return std::nullopt;
  return SystemProxyGuard(*base / "orvantis" / "system-proxy.backup");
}

SystemProxyGuard::Result SystemProxyGuard::PointAt(int socksPort, int httpPort) {
  Restore();  // a backup still here belongs to a run that never cleared
  const std::optional<platform::ProxySettings> current = platform::ReadSystemProxy();
  if (!current) return Result::kUnavailable;
  Backup backup{*current, platform::LocalProxySettings(socksPort, httpPort)};
  if (!Save(backupFile_, backup)) return Result::kFailed;
  if (platform::WriteSystemProxy(backup.ours)) {
    // The system may report our values in its own notation (Wine folds the
    // flags and keeps only the HTTP entry of a per-protocol server list), so
    // later checks compare with what it reports now.
    if (const std::optional<platform::ProxySettings> applied = platform::ReadSystemProxy()) {
      for (auto& [key, value] : backup.ours) {
        if (const auto it = applied->find(key); it != applied->end()) value = it->second;
      }
      Save(backupFile_, backup);
    }
    return Result::kSet;
  }
  platform::WriteSystemProxy(backup.previous);
  Forget(backupFile_);
  return Result::kFailed;
}

bool SystemProxyGuard::Restore() {
  const std::optional<Backup> backup = Load(backupFile_);
  if (!backup) return false;
  const std::optional<platform::ProxySettings> current = platform::ReadSystemProxy();
  if (!current) return false;
  const bool restore = StillOurs(*current, *backup);
  if (restore && !platform::WriteSystemProxy(backup->previous)) return false;
  Forget(backupFile_);
  return restore;
}

bool ClearLeftoverSystemProxy() {
  std::optional<SystemProxyGuard> guard = SystemProxyGuard::ForCurrentUser();
  return guard && guard->Restore();
}

}  // namespace orvantis::engine

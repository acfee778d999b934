#pragma once
// Points the user's system proxy at our inbounds and gives the user's own
// settings back afterwards — also after a crash.
//
// Before changing anything the guard writes a backup file holding the user's
// settings and the exact values it is about to apply. `Restore` puts the
// user's settings back only while every value the system holds is either ours
// or still the user's (a change cut short by a crash leaves such a mix), so a
// proxy the user (or another program) set meanwhile is never touched.
//
// A backup file that does not read as one (cut short, edited, values this
// system cannot take) is damaged: it is reported in the diagnostics log,
// moved aside to `<file>.damaged-<n>` (a new n each time, nothing is
// overwritten) and treated as no backup at all.

#include <filesystem>
#include <optional>

#include "plugin/platform/system_proxy.h"

namespace orvantis::engine {

class SystemProxyGuard {
 public:
  enum class Result { kSet, kUnavailable, kFailed };

  explicit SystemProxyGuard(std::filesystem::path backupFile) : backupFile_(std::move(backupFile)) {}

  // The guard of this user's system proxy, with its backup in the local
  // application data folder; none when that folder is unknown.
  static std::optional<SystemProxyGuard> ForCurrentUser();

  Result PointAt(int socksPort, int httpPort);
  // True when the user's settings were put back. A backup whose values are
  // no longer in effect is forgotten; one that cannot be checked now is kept.
  bool Restore();

 private:
  std::filesystem::path backupFile_;
};

// Restores the system proxy a crashed earlier run left pointing at us.
bool ClearLeftoverSystemProxy();

}  // namespace orvantis::engine

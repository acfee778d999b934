#pragma once
// What the plugin frame needs from the engine and the system services. The
// frame only decodes calls, schedules work and answers; everything that
// touches the OS sits behind these narrow interfaces.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/platform/installed_programs.h"

namespace orvantis {

enum class TunnelBackend { kBuiltIn, kTun2Socks };

struct TrafficTotals {
  std::int64_t uplink = 0;
  std::int64_t downlink = 0;
};

// The connection engine (proxy mode or full tunnel). Every call is synchronous;
// Start and Stop may come from different threads and run one at a time.
class Engine {
 public:
  virtual ~Engine() = default;
  virtual bool Start(const std::string& config, bool proxyOnly,
                     const std::vector<std::string>& bypassSubnets, TunnelBackend backend) = 0;
  virtual std::string LastError() = 0;
  // False while this build has no full tunnel: a tunnel start is refused
  // with its own code, so the application can fall back to proxy mode.
  virtual bool TunnelAvailable() = 0;
  virtual void Stop() = 0;
  // True once the connection a successful Start began has ended without a
  // Stop (its core died); false again after Stop or the next Start. Any thread.
  virtual bool EndedByItself() = 0;
  virtual TrafficTotals GetTrafficStats() = 0;
  virtual int GetServerDelay(const std::string& config, const std::string& url) = 0;
  virtual int GetConnectedServerDelay(const std::string& url) = 0;
  virtual std::string GetCoreVersion() = 0;
  // Removes a system proxy an earlier run left behind; true when one was removed.
  virtual bool RemoveLeftoverSystemProxy() = 0;
};

class KillSwitch {
 public:
  virtual ~KillSwitch() = default;
  virtual bool Arm(const std::string& applicationPath, const std::string& node) = 0;
  virtual bool Disarm() = 0;
  // The persistent armed flag, which survives restarts.
  virtual bool ArmedFlag() = 0;
};

// kUnavailable: this system or session has no secure storage at all (on
// Linux: no session bus, or no Secret Service on it); kFailed: a store exists
// but the read did not succeed.
enum class SecretReadStatus { kFound, kAbsent, kFailed, kUnavailable };

struct SecretReadResult {
  SecretReadStatus status = SecretReadStatus::kAbsent;
  std::string value;
};

// Start entry, elevation and the protected secret store.
class SystemIntegration {
 public:
  virtual ~SystemIntegration() = default;
  virtual bool AutostartGet() = 0;
  virtual bool AutostartSet(bool enabled) = 0;
  virtual bool IsElevated() = 0;
  // True when the elevated copy was launched; the process then runs
  // `beforeExit` on a thread of its own and ends.
  virtual bool RestartElevated(std::function<void()> beforeExit) = 0;
  virtual SecretReadResult SecretRead(const std::string& key) = 0;
  virtual bool SecretWrite(const std::string& key, const std::string& value) = 0;
  virtual bool SecretDelete(const std::string& key) = 0;
};

// The installed programs and the executable dialog.
class ProgramCatalogue {
 public:
  virtual ~ProgramCatalogue() = default;
  // The whole enumeration; seconds on a full system. Never the UI thread.
  virtual std::vector<platform::InstalledProgram> List() = 0;
  // The modal dialog over `ownerWindow`. UI thread.
  virtual platform::PickedExecutable PickExecutable(void* ownerWindow) = 0;
};

struct PluginServices {
  std::shared_ptr<Engine> engine;
  std::shared_ptr<KillSwitch> killSwitch;
  std::shared_ptr<SystemIntegration> system;
  // None: the programs channel answers every call not implemented.
  std::shared_ptr<ProgramCatalogue> programs;
};

}  // namespace orvantis

#pragma once
// Proxy mode: the core runs as a child with the prepared configuration, the
// user's system proxy points at its local inbounds, and its traffic counters
// are sampled once a second (see CoreCounters).
//
// `Start` answers only once the core runs, its inbounds accept connections
// and the system proxy is set (or the system has no proxy settings to set);
// otherwise it cleans up and answers false. `Stop` ends the run, gives the
// user's proxy settings back and removes the configuration file. Both are
// called from one operation thread at a time; `GetTrafficStats` and
// `GetCoreVersion` may be called from any thread.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "plugin/engine/api_client.h"
#include "plugin/engine/core_counters.h"
#include "plugin/engine/proxy_config.h"
#include "plugin/engine/system_proxy_guard.h"
#include "plugin/services/plugin_services.h"
#include "plugin/platform/files.h"
#include "plugin/platform/process.h"

namespace orvantis::engine {

class ProxyService {
 public:
  // How long a start may take before it counts as failed.
  static constexpr std::chrono::seconds kStartDeadline{15};

  ProxyService(std::optional<std::filesystem::path> corePath,
               std::optional<SystemProxyGuard> proxyGuard);
  ProxyService(const ProxyService&) = delete;
  ProxyService& operator=(const ProxyService&) = delete;
  ~ProxyService();

  bool Start(const std::string& config);
  // Why the last failed start failed, in words for the person; empty when
  // there is nothing more to say than that the core did not start.
  std::string StartProblem() const;
  void Stop();
  // True once the core of a successful start has exited on its own; false
  // again after Stop and the next Start. Any thread.
  bool CoreEnded() const { return coreEnded_; }
  TrafficTotals GetTrafficStats();
  std::string GetCoreVersion();

  // Where this service keeps the configuration files of its runs (they hold
  // server credentials), and whether it is private enough to use.
  static platform::PrivateFolder ConfigFolder();
  // Deletes configuration files of earlier runs (they hold server credentials).
  static void SweepConfigFiles();

 private:
  void RunV2ray(std::string config, std::promise<bool> ready);
  bool WaitUntilServing(platform::ProcessHandle& core, const ProxyConfig& prepared);
  void WatchCore(platform::ProcessHandle& core);
  void SampleTraffic(CoreCounters& counters);
  // Sleeps until `deadline` or until the run is stopped; false when stopped.
  bool SleepUntil(std::chrono::steady_clock::time_point deadline);

  const std::optional<std::filesystem::path> corePath_;
  std::optional<SystemProxyGuard> proxyGuard_;

  bool runStarted_ = false;
  std::atomic<bool> serviceActive_{false};
  std::atomic<bool> coreEnded_{false};
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  std::thread runThread_;
  std::thread statsThread_;
  std::filesystem::path configPath_;  // written by the run thread, read after it was joined
  bool proxySet_ = false;             // likewise
  std::string startProblem_;          // likewise

  std::mutex trafficMutex_;
  TrafficTotals totals_;
  std::mutex apiMutex_;
  std::shared_ptr<const ApiClient> apiClient_;
};

// The core program next to the plugin or next to the application, nowhere
// else (never the current folder or a folder other users can write).
std::optional<std::filesystem::path> FindXrayExecutable();

}  // namespace orvantis::engine

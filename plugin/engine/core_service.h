#pragma once
// One run of the core: it runs as a child with the configuration its
// handover prepared, the handover points the machine's traffic at it (the
// system proxy, or the full tunnel's steering), and its traffic counters
// are sampled once a second (see CoreCounters).
//
// `Start` answers only once the core runs, its listeners accept connections
// and the handover has engaged; otherwise it cleans up and answers false.
// `Stop` ends the run, has the handover give the traffic back and removes
// the configuration file; a core that ends on its own has its traffic given
// back at once. Both are called from one operation thread at a time;
// `GetTrafficStats` and `GetCoreVersion` may be called from any thread.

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
#include "plugin/engine/traffic_handover.h"
#include "plugin/platform/files.h"
#include "plugin/platform/process.h"
#include "plugin/services/plugin_services.h"

namespace orvantis::engine {

class CoreService {
 public:
  // How long a start may take before it counts as failed.
  static constexpr std::chrono::seconds kStartDeadline{15};

  explicit CoreService(std::optional<std::filesystem::path> corePath);
  CoreService(const CoreService&) = delete;
  CoreService& operator=(const CoreService&) = delete;
  ~CoreService();

  bool Start(const std::string& config, std::unique_ptr<TrafficHandover> handover);
  // Why the last failed start failed, in words for the person; empty when
  // there is nothing more to say than that the core did not start.
  std::string StartProblem() const;
  void Stop();
  // Tells a start in progress to give up at once (its waits watch the run's
  // flag); Stop still ends the run. Any thread.
  void RequestStop();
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
  bool WaitUntilServing(platform::ProcessHandle& core, const std::vector<int>& ports);
  void Record(const char* phase, const char* event) const;
  void WatchCore(platform::ProcessHandle& core);
  void SampleTraffic(CoreCounters& counters);
  // Sleeps until `deadline` or until the run is stopped; false when stopped.
  bool SleepUntil(std::chrono::steady_clock::time_point deadline);

  const std::optional<std::filesystem::path> corePath_;
  std::unique_ptr<TrafficHandover> handover_;  // the run's; replaced only while no run thread lives

  bool runStarted_ = false;
  std::atomic<bool> serviceActive_{false};
  std::atomic<bool> coreEnded_{false};
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  std::thread runThread_;
  std::thread statsThread_;
  std::filesystem::path configPath_;  // written by the run thread, read after it was joined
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

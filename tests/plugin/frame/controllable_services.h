#pragma once
// Engine and system services the frame tests steer: starts can be held at a
// gate, results and counters are set by the test, and every call is recorded.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/services/plugin_services.h"

namespace orvantis::testing {

// A gate that holds callers until the test opens it, or for 30 s at most, so
// a frame that wrongly waits on it from the test's own thread fails the test
// instead of hanging it.
class Gate {
 public:
  void Close();
  void Open();
  // Blocks while closed; counts the callers that arrived.
  void Pass();
  bool WaitForArrivals(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool closed_ = false;
  int arrivals_ = 0;
};

class ControllableEngine final : public Engine {
 public:
  struct StartCall {
    std::string config;
    bool proxyOnly;
    std::vector<std::string> bypassSubnets;
    TunnelBackend backend;
  };

  bool Start(const std::string& config, bool proxyOnly,
             const std::vector<std::string>& bypassSubnets, TunnelBackend backend) override;
  std::string LastError() override;
  bool TunnelAvailable() override { return tunnelAvailable; }
  void Stop() override;
  bool EndedByItself() override;
  TrafficTotals GetTrafficStats() override;
  int GetServerDelay(const std::string& config, const std::string& url) override;
  int GetConnectedServerDelay(const std::string& url) override;
  std::string GetCoreVersion() override;
  bool RemoveLeftoverSystemProxy() override;

  void SetStartResult(bool ok, std::string lastError = {});
  void SetTotals(TrafficTotals totals);
  // As when the core dies: the connection reports that it ended, until Stop.
  void EndByItself();
  std::vector<StartCall> starts();
  // "start:<config>" and "stop" in the order the engine saw them.
  std::vector<std::string> journal();
  int leftoverProxyRemovals();

  Gate startGate;
  Gate versionGate;
  std::atomic<bool> tunnelAvailable{true};

 private:
  std::mutex mutex_;
  bool startResult_ = true;
  bool endedByItself_ = false;
  std::string lastError_;
  TrafficTotals totals_;
  std::vector<StartCall> starts_;
  std::vector<std::string> journal_;
  int leftoverProxyRemovals_ = 0;
};

class ControllableKillSwitch final : public KillSwitch {
 public:
  bool Arm(const std::string& applicationPath, const std::string& node) override;
  bool Disarm() override;
  bool ArmedFlag() override;

  void SetArmedFlag(bool armed);
  void SetArmResult(bool ok);
  void SetDisarmResult(bool ok);
  // How many arms reached the kill switch.
  int arms();

  Gate armGate;

 private:
  std::mutex mutex_;
  int arms_ = 0;
  bool armedFlag_ = false;
  bool armResult_ = true;
  bool disarmResult_ = true;
};

class FakeSystemIntegration final : public SystemIntegration {
 public:
  bool AutostartGet() override;
  bool AutostartSet(bool enabled) override;
  bool IsElevated() override { return false; }
  // Launches nothing; keeps the step to run before the exit for the test.
  bool RestartElevated(std::function<void()> beforeExit) override;
  std::function<void()> takeStepBeforeExit();
  SecretReadResult SecretRead(const std::string& key) override;
  bool SecretWrite(const std::string& key, const std::string& value) override;
  bool SecretDelete(const std::string& key) override;

  // Reads of this key fail as an undecryptable blob would.
  std::string unreadableKey = "broken";
  // Every secret call passes it first.
  Gate secretGate;
  // As without a Secret Service: reads answer unavailable, writes and deletes fail.
  void SetStoreRunning(bool running);

 private:
  std::mutex mutex_;
  bool storeRunning_ = true;
  std::function<void()> beforeExit_;
  bool autostart_ = false;
  std::map<std::string, std::string> secrets_;
};

// A catalogue whose list and dialog answers the test sets; the list waits at
// a gate and records the thread it ran on.
class ControllableProgramCatalogue final : public ProgramCatalogue {
 public:
  std::vector<platform::InstalledProgram> List() override;
  platform::PickedExecutable PickExecutable(void* ownerWindow) override;

  void SetPrograms(std::vector<platform::InstalledProgram> programs);
  void SetPick(platform::PickedExecutable picked);
  std::vector<std::thread::id> listThreads();
  std::vector<void*> pickOwners();
  // Lists that have returned.
  int finishedLists();

  Gate listGate;

 private:
  std::mutex mutex_;
  std::vector<platform::InstalledProgram> programs_;
  platform::PickedExecutable picked_;
  std::vector<std::thread::id> listThreads_;
  std::vector<void*> pickOwners_;
  int finishedLists_ = 0;
};

}  // namespace orvantis::testing

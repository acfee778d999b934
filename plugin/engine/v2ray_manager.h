#pragma once
// The engine the plugin frame drives: one per process, it starts and stops
// the connection in the requested mode and answers the frame's queries.
// Where this process cannot make a full tunnel (no rights), asking for one
// fails with a last-error text the application shows.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "plugin/engine/core_service.h"
#include "plugin/engine/system_proxy_guard.h"
#include "plugin/services/plugin_services.h"

namespace orvantis::engine {

class V2rayManager final : public Engine {
 public:
  static std::shared_ptr<V2rayManager> GetInstance();

  V2rayManager(std::unique_ptr<CoreService> coreService, std::optional<SystemProxyGuard> proxyGuard);

  bool Start(const std::string& config, bool proxyOnly,
             const std::vector<std::string>& bypassSubnets, TunnelBackend backend) override;
  std::string LastError() override;
  bool TunnelAvailable() override;
  void Stop() override;
  bool EndedByItself() override;
  TrafficTotals GetTrafficStats() override;
  // Servers are measured by the application itself; the plugin answers -1.
  int GetServerDelay(const std::string& config, const std::string& url) override;
  int GetConnectedServerDelay(const std::string& url) override;
  std::string GetCoreVersion() override;
  // Also deletes configuration files a crashed run left behind, and undoes
  // the system changes of a full tunnel it left.
  bool RemoveLeftoverSystemProxy() override;

 private:
  // Stops the run; called with runMutex_ held.
  void StopRun();

  std::mutex runMutex_;  // one Start or Stop at a time
  std::atomic<bool> engineActive_{false};
  std::mutex errorMutex_;
  std::string lastError_;
  std::unique_ptr<CoreService> coreService_;
  std::optional<SystemProxyGuard> proxyGuard_;
};

}  // namespace orvantis::engine

/*
 * Drives a single proxy core for the plugin frame. Start and Stop take runMutex_ in turn, and each
 * ends a run through StopRun, which does nothing unless engineActive_ says there is one. The error
 * text has its own mutex, so LastError can answer while a slow start still holds runMutex_.
 */
#include "plugin/engine/v2ray_manager.h"

#include "plugin/engine/core_config_text.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

constexpr char kTunnelUnavailable[] = "Full tunnel is not available in this build";

}  // namespace

std::shared_ptr<V2rayManager> V2rayManager::GetInstance() {
  static const std::shared_ptr<V2rayManager> instance = std::make_shared<V2rayManager>(
      std::make_unique<ProxyService>(FindXrayExecutable(), SystemProxyGuard::ForCurrentUser()));
  return instance;
}

V2rayManager::V2rayManager(std::unique_ptr<ProxyService> proxyService)
    : proxyService_(std::move(proxyService)) {}

bool V2rayManager::Start(const std::string& config, bool proxyOnly,
                         const std::vector<std::string>&, TunnelBackend) {
  std::lock_guard run(runMutex_);
  {
    std::lock_guard lock(errorMutex_);
    lastError_.clear();
  }
  // The previous run ends before the new request is judged, so a refused configuration or mode
  // also leaves the engine stopped.
  StopRun();
  if (!IsBalancedConfig(config)) {
    // No error text is set on this path; RunStart in the plugin fills in a general one when it
    // reads an empty text.
    native_diagnostics::Emit("V2rayManager", "start", "raw_suppressed");
    return false;
  }
  if (!proxyOnly) {
    native_diagnostics::Emit("V2rayManager", "start", "raw_suppressed");
    std::lock_guard lock(errorMutex_);
    lastError_ = kTunnelUnavailable;
    return false;
  }
  engineActive_ = true;
  if (proxyService_->Start(config)) return true;
  engineActive_ = false;
  std::lock_guard lock(errorMutex_);
  lastError_ = proxyService_->StartProblem();
  return false;
}

bool V2rayManager::TunnelAvailable() { return false; }

std::string V2rayManager::LastError() {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

void V2rayManager::Stop() {
  std::lock_guard run(runMutex_);
  StopRun();
}

void V2rayManager::StopRun() {
  // exchange reads and clears the flag in one step, so a repeated Stop, or one after a failed
  // start, never reaches the service.
  if (engineActive_.exchange(false)) proxyService_->Stop();
}

bool V2rayManager::EndedByItself() { return engineActive_ && proxyService_->CoreEnded(); }

TrafficTotals V2rayManager::GetTrafficStats() { return proxyService_->GetTrafficStats(); }

int V2rayManager::GetServerDelay(const std::string&, const std::string&) { return -1; }

int V2rayManager::GetConnectedServerDelay(const std::string&) { return -1; }

std::string V2rayManager::GetCoreVersion() { return proxyService_->GetCoreVersion(); }

bool V2rayManager::RemoveLeftoverSystemProxy() {
  // The sweep does not affect the result, which tells only whether proxy settings were put back.
  ProxyService::SweepConfigFiles();
  return ClearLeftoverSystemProxy();
}

}  // namespace orvantis::engine

#include "plugin/engine/v2ray_manager.h"

#include "plugin/engine/core_config_text.h"
#include "plugin/engine/system_proxy_handover.h"
#include "plugin/engine/tunnel_handover.h"
#include "plugin/platform/loopback_ports.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

constexpr char kTunnelUnavailable[] = "Full tunnel is not available in this build";

PortProbe LoopbackPortProbe() { return {platform::IsPortFree, platform::FindFreePort}; }

}  // namespace

std::shared_ptr<V2rayManager> V2rayManager::GetInstance() {
  static const std::shared_ptr<V2rayManager> instance = std::make_shared<V2rayManager>(
      std::make_unique<CoreService>(FindXrayExecutable()), SystemProxyGuard::ForCurrentUser());
  return instance;
}

V2rayManager::V2rayManager(std::unique_ptr<CoreService> coreService, std::optional<SystemProxyGuard> proxyGuard)
    : coreService_(std::move(coreService)), proxyGuard_(std::move(proxyGuard)) {}

bool V2rayManager::Start(const std::string& config, bool proxyOnly, const std::vector<std::string>& bypassSubnets,
                         TunnelBackend backend) {
  std::lock_guard run(runMutex_);
  {
    std::lock_guard lock(errorMutex_);
    lastError_.clear();
  }
  StopRun();
  if (!IsBalancedConfig(config)) {
    native_diagnostics::Emit("V2rayManager", "start", "raw_suppressed");
    return false;
  }
  std::unique_ptr<TrafficHandover> handover;
  if (proxyOnly) {
    handover = std::make_unique<SystemProxyHandover>(proxyGuard_ ? &*proxyGuard_ : nullptr, LoopbackPortProbe());
  } else if (TunnelPossible()) {
    handover = MakeTunnelHandover(bypassSubnets, LoopbackPortProbe(), CoreService::ConfigFolder().path, backend);
  }
  if (!handover) {
    native_diagnostics::Emit("V2rayManager", "start", "raw_suppressed");
    std::lock_guard lock(errorMutex_);
    lastError_ = kTunnelUnavailable;
    return false;
  }
  engineActive_ = true;
  if (coreService_->Start(config, std::move(handover))) return true;
  engineActive_ = false;
  std::lock_guard lock(errorMutex_);
  lastError_ = coreService_->StartProblem();
  return false;
}

bool V2rayManager::TunnelAvailable() { return TunnelPossible(); }

std::string V2rayManager::LastError() {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

void V2rayManager::Stop() {
  // A start in progress holds the run lock through its waits: it is told to
  // give up first, so a stop never waits behind it.
  coreService_->RequestStop();
  std::lock_guard run(runMutex_);
  StopRun();
}

void V2rayManager::StopRun() {
  if (engineActive_.exchange(false)) coreService_->Stop();
}

bool V2rayManager::EndedByItself() { return engineActive_ && coreService_->CoreEnded(); }

TrafficTotals V2rayManager::GetTrafficStats() { return coreService_->GetTrafficStats(); }

int V2rayManager::GetServerDelay(const std::string&, const std::string&) { return -1; }

int V2rayManager::GetConnectedServerDelay(const std::string&) { return -1; }

std::string V2rayManager::GetCoreVersion() { return coreService_->GetCoreVersion(); }

bool V2rayManager::RemoveLeftoverSystemProxy() {
  CoreService::SweepConfigFiles();
  if (const platform::PrivateFolder folder = CoreService::ConfigFolder();
      folder.check == platform::FolderCheck::kPrivate) {
    RemoveLeftoverTunnel(folder.path);
  }
  return ClearLeftoverSystemProxy();
}

}  // namespace orvantis::engine

#include "plugin/engine/system_proxy_handover.h"

#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

void Record(const char* event) { native_diagnostics::Emit("ProxyService", "operation", event); }

}  // namespace

std::optional<CoreRunConfig> SystemProxyHandover::Prepare(const std::string& config) {
  std::optional<ProxyConfig> prepared = PrepareProxyConfig(config, ports_);
  if (!prepared) return std::nullopt;
  socksPort_ = prepared->socksPort;
  httpPort_ = prepared->httpPort;
  CoreRunConfig run{.text = std::move(prepared->text),
                    .apiAddress = std::move(prepared->apiAddress),
                    .metricsPort = prepared->metricsPort};
  for (const int port : {socksPort_, httpPort_}) {
    if (port != 0) run.servingPorts.push_back(port);
  }
  return run;
}

bool SystemProxyHandover::Engage(const std::atomic<bool>&) {
  if (socksPort_ == 0 || httpPort_ == 0 || guard_ == nullptr) {
    Record("warning");
    return true;
  }
  switch (guard_->PointAt(socksPort_, httpPort_)) {
    case SystemProxyGuard::Result::kSet:
      proxySet_ = true;
      Record("raw_suppressed");
      return true;
    case SystemProxyGuard::Result::kUnavailable:
      Record("warning");
      return true;
    case SystemProxyGuard::Result::kFailed:
      Record("failure");
      return false;
  }
  return false;
}

void SystemProxyHandover::Release() {
  if (proxySet_ && guard_ != nullptr) guard_->Restore();
  proxySet_ = false;
}

}  // namespace orvantis::engine

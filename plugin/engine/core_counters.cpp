#include "plugin/engine/core_counters.h"

#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {

CoreCounters::CoreCounters(std::filesystem::path corePath, std::string apiAddress, int metricsPort)
    : api_(std::move(corePath), std::move(apiAddress)) {
  if (metricsPort != 0) metrics_.emplace(metricsPort);
}

bool CoreCounters::Read(TrafficTotals& totals) {
  if (metrics_) {
    switch (metrics_->ReadProxyTraffic(totals)) {
      case MetricsClient::Outcome::kRead:
        metricsAnswered_ = true;
        return true;
      case MetricsClient::Outcome::kFailed:
        return false;
      case MetricsClient::Outcome::kUnreachable:
        // An endpoint that answered before is only busy or restarting.
        if (metricsAnswered_) return false;
        // A core without the endpoint (older, or another program) never gets one.
        native_diagnostics::Emit("ProxyService", "operation", "warning");
        metrics_.reset();
        break;
    }
  }
  CounterMap counters;
  if (!api_.GetStats(counters)) return false;
  totals = ProxyTraffic(counters);
  return true;
}

}  // namespace orvantis::engine

#pragma once
// The proxy outbound's traffic as the running core counts it: from the core's
// metrics endpoint when it has one (one request a second over a kept loopback
// connection, nothing started), else by running the core program's
// `api statsquery` once per sample.

#include <filesystem>
#include <optional>
#include <string>

#include "plugin/engine/api_client.h"
#include "plugin/engine/metrics_client.h"

namespace orvantis::engine {

class CoreCounters {
 public:
  // `metricsPort` 0: the configuration gave the core no metrics endpoint.
  CoreCounters(std::filesystem::path corePath, std::string apiAddress, int metricsPort);

  // False when this sample could not be read; `totals` is left as it was.
  bool Read(TrafficTotals& totals);
  // False once the core turned out to have no metrics endpoint.
  bool UsesMetrics() const { return metrics_.has_value(); }
  const ApiClient& Api() const { return api_; }

 private:
  ApiClient api_;
  std::optional<MetricsClient> metrics_;
  bool metricsAnswered_ = false;
};

}  // namespace orvantis::engine

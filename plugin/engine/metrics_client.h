#pragma once
// Asks the core's metrics endpoint (GET /debug/vars on 127.0.0.1) over one
// connection kept open from one sample to the next.

#include <chrono>
#include <optional>
#include <string>

#include "plugin/services/plugin_services.h"
#include "plugin/platform/loopback_connection.h"

namespace orvantis::engine {

class MetricsClient {
 public:
  enum class Outcome {
    kRead,         // the totals were read
    kUnreachable,  // nothing accepts connections on the port
    kFailed,       // connected, but no usable answer in time
  };

  explicit MetricsClient(int port) : port_(port) {}

  Outcome ReadProxyTraffic(TrafficTotals& totals);

 private:
  // One exchange on the open connection; none when it failed.
  std::optional<std::string> Exchange();

  int port_;
  platform::LoopbackConnection connection_;
  std::string received_;
};

}  // namespace orvantis::engine

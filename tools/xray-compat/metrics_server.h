#pragma once
// xray's metrics endpoint on the address of `metrics.listen`: HTTP/1.1 with
// kept connections, GET /debug/vars answered with the counters v2ray's
// StatsService holds (one persistent gRPC channel), 404 for other paths, 503
// while v2ray does not answer. Served on a thread of its own.

#include <memory>

#include "tools/xray-compat/metrics_plan.h"

namespace orvantis::xray_compat {

class MetricsServer {
 public:
  // Listening when it returns; none (after a message on stderr) when the
  // address cannot be bound, as a core that cannot listen would fail.
  static std::unique_ptr<MetricsServer> Listen(const MetricsPlan& plan);
  ~MetricsServer();  // stops serving and joins the thread
  MetricsServer(const MetricsServer&) = delete;
  MetricsServer& operator=(const MetricsServer&) = delete;

  // Starts the thread; call once the core runs (no thread exists across its fork).
  void Serve();

 private:
  struct State;
  explicit MetricsServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace orvantis::xray_compat

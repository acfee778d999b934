#pragma once
// What measurements need from telemetry: consent, sending, the network
// information refresh and the service's path stability. Until a telemetry
// service takes this place, nothing is sent and the service's stability is
// unknown.

#include <vector>

#include "app/core/probes/measurement.h"
#include "app/core/probes/stability.h"

namespace orvantis {
class ProviderScope;
}

namespace orvantis::probes {

class MeasurementTelemetry {
 public:
  MeasurementTelemetry() = default;
  explicit MeasurementTelemetry(ProviderScope&) {}
  virtual ~MeasurementTelemetry() = default;

  virtual bool consentGiven() const { return false; }
  virtual void send(std::vector<Measurement> /*measurements*/) {}
  virtual void refreshNetwork() {}
  // Delivers what waits in the queue.
  virtual void flush() {}
  // Reading may start fetching a newer table.
  virtual StabilityMap remoteStability() { return {}; }
};

}  // namespace orvantis::probes

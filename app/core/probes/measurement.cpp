/*
 * Writes a Measurement as JSON, with keys in insertion order because the type is ordered_json.
 */
#include "app/core/probes/measurement.h"

namespace orvantis::probes {

nlohmann::ordered_json toJson(const Measurement& measurement) {
  nlohmann::ordered_json json = {{"node", measurement.node.toStdString()},
                                 {"protocol", measurement.protocol.toStdString()},
                                 {"probe", measurement.probe.toStdString()},
                                 {"ok", measurement.ok},
                                 {"delay_ms", nullptr}};
  // A successful measurement without a delay keeps the null, and a delay left on a failed one is
  // not written.
  if (measurement.ok && measurement.delayMs) json["delay_ms"] = *measurement.delayMs;
  if (!measurement.ok && measurement.error) json["error"] = measurement.error->toStdString();
  return json;
}

}  // namespace orvantis::probes

#pragma once
// One measured fact about a server (or the direct path), as telemetry takes it.

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace orvantis::probes {

struct Measurement {
  QString node;
  QString protocol;
  QString probe;  // "node", "dns", "tcp", "tls", "tls-trust", "http", "baseline", ...
  bool ok = false;
  std::optional<int> delayMs;  // only when ok
  std::optional<QString> error;

  bool operator==(const Measurement&) const = default;
};

// {"node", "protocol", "probe", "ok", "delay_ms" (null unless ok), "error" (only when not ok and known)}.
nlohmann::ordered_json toJson(const Measurement& measurement);

}  // namespace orvantis::probes

#pragma once
// The outcome of one timed probe: a delay in milliseconds, or -1 and why not.

#include <QString>

#include <optional>

namespace orvantis::probes {

// Delays above this are treated as failures: nothing that slow is usable.
inline constexpr int kMaxUsableDelayMs = 64999;

inline bool isUsableDelay(int delayMs) { return delayMs >= 1 && delayMs <= kMaxUsableDelayMs; }

// Why a probe gave no delay. Each has one fixed text, the one measurements
// and connection details carry (failureText).
enum class ProbeFailure {
  // How a request failed: "timeout", "tls", "network", "http", "other".
  timeout,
  tls,
  network,
  http,
  other,
  httpStatus,  // answered with a status the check refuses: "http_status_<status>"
  // Why no request was made.
  noServer,           // "нет сервера"
  coreMissing,        // "ядро не найдено"
  noFreePorts,        // "нет свободных портов для замера"
  coreDidNotStart,    // "ядро не запустилось"
  coreNotListening,   // "ядро не поднялось"
  measurementFailed,  // "замер не удался (<category>)"
  probeUnavailable,   // "tunnel probe unavailable": nothing could be asked
};

struct ProbeResult {
  int delayMs = -1;
  std::optional<ProbeFailure> failure;
  // httpStatus: the status; measurementFailed: the error's category.
  QString detail;

  static ProbeResult failed(ProbeFailure why, QString detail = {}) { return {-1, why, std::move(detail)}; }
  bool operator==(const ProbeResult&) const = default;
};

QString failureText(ProbeFailure failure, const QString& detail = {});
// Empty without a failure.
QString failureText(const ProbeResult& result);

}  // namespace orvantis::probes

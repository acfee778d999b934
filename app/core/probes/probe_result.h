#pragma once
// The outcome of one timed probe: a delay in milliseconds, or -1 and why not.

#include <QString>

#include <optional>

namespace orvantis::probes {

// Delays above this are treated as failures: nothing that slow is usable.
inline constexpr int kMaxUsableDelayMs = 64999;

inline bool isUsableDelay(int delayMs) { return delayMs >= 1 && delayMs <= kMaxUsableDelayMs; }

// Failure categories shared by every probe.
inline const QString kTimeout = QStringLiteral("timeout");
inline const QString kTls = QStringLiteral("tls");
inline const QString kNetwork = QStringLiteral("network");
inline const QString kHttp = QStringLiteral("http");
inline const QString kOther = QStringLiteral("other");

struct ProbeResult {
  int delayMs = -1;
  std::optional<QString> error;

  static ProbeResult failed(QString why) { return {-1, std::move(why)}; }
  bool operator==(const ProbeResult&) const = default;
};

}  // namespace orvantis::probes

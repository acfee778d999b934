#include "app/core/probes/probe_result.h"

namespace orvantis::probes {

QString failureText(ProbeFailure failure, const QString& detail) {
  switch (failure) {
    case ProbeFailure::timeout:
      return QStringLiteral("timeout");
    case ProbeFailure::tls:
      return QStringLiteral("tls");
    case ProbeFailure::network:
      return QStringLiteral("network");
    case ProbeFailure::http:
      return QStringLiteral("http");
    case ProbeFailure::other:
      return QStringLiteral("other");
    case ProbeFailure::httpStatus:
      return QStringLiteral("http_status_") + detail;
    case ProbeFailure::noServer:
      return QStringLiteral("нет сервера");
    case ProbeFailure::coreMissing:
      return QStringLiteral("ядро не найдено");
    case ProbeFailure::noFreePorts:
      return QStringLiteral("нет свободных портов для замера");
    case ProbeFailure::coreDidNotStart:
      return QStringLiteral("ядро не запустилось");
    case ProbeFailure::coreNotListening:
      return QStringLiteral("ядро не поднялось");
    case ProbeFailure::measurementFailed:
      return QStringLiteral("замер не удался (") + detail + QLatin1Char(')');
    case ProbeFailure::probeUnavailable:
      return QStringLiteral("tunnel probe unavailable");
  }
  return QStringLiteral("other");
}

QString failureText(const ProbeResult& result) {
  return result.failure ? failureText(*result.failure, result.detail) : QString();
}

}  // namespace orvantis::probes

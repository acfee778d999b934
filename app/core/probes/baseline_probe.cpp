#include "app/core/probes/baseline_probe.h"

#include "app/core/probes/direct_probe.h"

namespace orvantis::probes {

QCoro::Task<Measurement> measureBaseline(QUrl checkUrl) {
  // Named first: gcc 12 destroys a temporary argument of an awaited call twice.
  DirectProbeRequest request{.url = std::move(checkUrl), .proxyPort = std::nullopt};
  const ProbeResult result = co_await probeDirect(std::move(request));
  const bool ok = isUsableDelay(result.delayMs);
  co_return Measurement{.node = QStringLiteral("без VPN"),
                        .protocol = QStringLiteral("напрямую"),
                        .probe = QStringLiteral("baseline"),
                        .ok = ok,
                        .delayMs = ok ? std::optional<int>(result.delayMs) : std::nullopt,
                        .error = result.failure ? std::optional(failureText(result)) : std::nullopt};
}

}  // namespace orvantis::probes

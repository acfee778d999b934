#include "app/core/probes/tunnel_measure.h"

#include "app/core/probes/direct_probe.h"

namespace orvantis::probes {

QCoro::Task<ProbeResult> measureTunnel(QUrl checkUrl, std::optional<int> socksPort, std::chrono::milliseconds limit) {
  if (!socksPort) co_return ProbeResult::failed(ProbeFailure::noServer);
  // Named first: gcc 12 destroys a temporary argument of an awaited call twice.
  DirectProbeRequest request{
      .url = std::move(checkUrl), .timeout = limit, .proxyPort = static_cast<quint16>(*socksPort + 1)};
  co_return co_await probeDirect(std::move(request));
}

}  // namespace orvantis::probes

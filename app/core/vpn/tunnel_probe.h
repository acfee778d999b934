#pragma once
// One timed request to the connectivity-check address: through the core's
// local HTTP inbound in proxy mode, through the system's routes (the tunnel)
// otherwise. The proof that traffic passes.

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

#include "app/core/vpn/tunnel_health.h"

namespace orvantis::vpn {

// Fetches `url`, through the HTTP proxy on 127.0.0.1:`httpProxyPort` when
// given; the delay in milliseconds when it answered 2xx within `limit`, else
// -1 and the reason.
QCoro::Task<TunnelProbeResult> probeConnectivity(QString url, std::optional<int> httpProxyPort,
                                                 std::chrono::milliseconds limit);

}  // namespace orvantis::vpn

#pragma once
// A timed request through the proxy-mode core of the running connection.

#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

#include "app/core/probes/probe_result.h"

namespace orvantis::probes {

// Through the HTTP inbound one above `socksPort` (the effective SOCKS port of
// the connected server), `limit` at most; none means no server is selected
// and gives "нет сервера".
QCoro::Task<ProbeResult> measureTunnel(QUrl checkUrl, std::optional<int> socksPort,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace orvantis::probes

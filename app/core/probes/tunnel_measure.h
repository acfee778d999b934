#pragma once
// A timed request through the proxy-mode core of the running connection.

#include <QUrl>

#include <QCoroTask>

#include <optional>

#include "app/core/probes/probe_result.h"

namespace orvantis::probes {

// Through the HTTP inbound one above `socksPort` (the effective SOCKS port of
// the connected server), ten seconds at most; none means no server is
// selected and gives "нет сервера".
QCoro::Task<ProbeResult> measureTunnel(QUrl checkUrl, std::optional<int> socksPort);

}  // namespace orvantis::probes

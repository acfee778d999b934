#pragma once
// One timed HTTP request to a connectivity-check URL, directly or through a
// local HTTP proxy inbound of a core.

#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

#include "app/core/probes/probe_result.h"

namespace orvantis::probes {

// Larger answers fail as "http": a check endpoint answers with next to nothing.
inline constexpr qint64 kMaxProbeBody = 64 << 10;  // 64 KiB

struct DirectProbeRequest {
  QUrl url;  // the path "/generate_204" must answer 204, any other 200-399
  std::chrono::milliseconds timeout{10000};
  std::optional<quint16> proxyPort;  // an HTTP proxy on 127.0.0.1; none goes direct
};

// The milliseconds from sending to the end of the body (at least 1), or -1 with
// "timeout", "tls", "network", "http", "other" or "http_status_" + the status.
// Never throws; redirects are not followed; no connection outlives the probe.
QCoro::Task<ProbeResult> probeDirect(DirectProbeRequest request);

}  // namespace orvantis::probes

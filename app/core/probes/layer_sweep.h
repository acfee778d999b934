#pragma once
// The network layers of every server, probed side by side.

#include <QString>

#include <QCoroTask>

#include <functional>
#include <utility>
#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/probes/measurement.h"

namespace orvantis::probes {

// The node and protocol a server's measurements are reported under.
using DescribeServer = std::function<std::pair<QString, QString>(const catalogue::ServerOption& option)>;

// probeReach for every server whose configuration names an address (on its
// port, 443 when none), except QUIC ones ("hysteria" in the report name),
// which have no TCP or TLS layer, and except those whose address is on this
// computer or its local network; the measurements in catalogue order.
QCoro::Task<std::vector<Measurement>> probeAllLayers(const std::vector<catalogue::ServerGroup>& groups,
                                                     DescribeServer describe);

}  // namespace orvantis::probes

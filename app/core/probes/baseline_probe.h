#pragma once
// The direct path's delay without the VPN, reported next to the servers'.

#include <QUrl>

#include <QCoroTask>

#include "app/core/probes/measurement.h"

namespace orvantis::probes {

// A direct probe of the check URL as node "без VPN", protocol "напрямую", probe "baseline".
QCoro::Task<Measurement> measureBaseline(QUrl checkUrl);

}  // namespace orvantis::probes

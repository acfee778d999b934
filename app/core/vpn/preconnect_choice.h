#pragma once
// The automatic choice of a server before a connect: the probe controller's
// bounded run, which may select another server. Optional: neither its time
// limit nor its failure stops the connect; both are recorded.

#include <QCoroTask>

namespace orvantis::probes {
class ProbeController;
}

namespace orvantis::vpn {

QCoro::Task<> chooseBeforeConnect(probes::ProbeController& probes);

}  // namespace orvantis::vpn

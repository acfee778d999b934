#pragma once
// Every server of the catalogue measured, four at a time.

#include <QString>

#include <QCoroTask>

#include <functional>
#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/probes/measurement.h"

namespace orvantis::probes {

inline constexpr int kProbeWorkers = 4;

struct ServerDelay {
  int delayMs = -1;
  QString url;
  Measurement measurement;  // node = group name, protocol = report name, probe "node"
};

// The delay of one server (its full configuration is the option's); below 1 when it failed.
using MeasureServer = std::function<QCoro::Task<int>(const catalogue::ServerOption& option)>;

struct ProbeAllOptions {
  // Asked before each server is taken; false stops every worker.
  std::function<bool()> shouldContinue = [] { return true; };
  // Told each server's delay while shouldContinue still holds.
  std::function<void(const QString& url, int delayMs)> onEach = [](const QString&, int) {};
};

// The measured servers in catalogue order (groups, then options); servers never
// taken because shouldContinue turned false are left out. A measurement
// that throws counts as a failure.
QCoro::Task<std::vector<ServerDelay>> probeAll(const std::vector<catalogue::ServerGroup>& groups,
                                               MeasureServer measure, ProbeAllOptions options = {});

}  // namespace orvantis::probes

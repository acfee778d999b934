#pragma once
// A server's delay measured end to end: a temporary core with the server's
// configuration on spare local ports, and one timed request through it.

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>

#include "app/core/probes/probe_result.h"

namespace orvantis::probes {

struct DelayProbeSettings {
  QString corePath;  // empty when no core was found
  QUrl checkUrl;
  std::chrono::milliseconds coreStartLimit{3000};  // for the core's HTTP port to open
  std::chrono::milliseconds requestLimit{8000};
};

// The request's delay, or -1 and why: "ядро не найдено", "нет свободных портов
// для замера", "ядро не запустилось", "ядро не поднялось", a probe failure
// category, or "замер не удался (" + category + ")". Never throws; the core
// is ended, its shift released and its folder deleted whatever happened.
// A failure is recorded as (vpn, failed, health).
QCoro::Task<ProbeResult> measureDelay(QString serverConfig, DelayProbeSettings settings);

}  // namespace orvantis::probes

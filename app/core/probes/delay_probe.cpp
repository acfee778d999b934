#include "app/core/probes/delay_probe.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <QCoroTimer>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics/failure_category.h"
#include "app/core/probes/direct_probe.h"
#include "app/core/probes/probe_core.h"
#include "app/core/probes/probe_shifts.h"
#include "app/core/probes/socket_connect.h"
#include "app/core/vpn_config/local_ports.h"
#include "app/core/vpn_config/prepare_config.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectAttempt = 300ms;
// The core opens its port some tens of milliseconds after it starts: a
// short pause keeps the wait close to that, every server of a sweep pays it.
constexpr auto kRetryPause = 10ms;

// Whether the core opened its port within `limit`; gives up early when it exited.
QCoro::Task<bool> waitForPort(const ProbeCore& core, quint16 port, std::chrono::milliseconds limit) {
  QElapsedTimer waited;
  waited.start();
  // The limit is checked between attempts only, so the wait may overrun it by about one attempt
  // and one pause, 380 ms.
  while (waited.elapsed() < limit.count() && core.running()) {
    QTcpSocket socket;
    if (co_await connectWithin(socket, QHostAddress(QHostAddress::LocalHost), port, kConnectAttempt)) co_return true;
    co_await QCoro::sleepFor(kRetryPause);
  }
  co_return false;
}

QCoro::Task<ProbeResult> measureThroughCore(const QString& serverConfig, const DelayProbeSettings& settings) {
  if (settings.corePath.isEmpty()) co_return ProbeResult::failed(ProbeFailure::coreMissing);
  const std::string config = serverConfig.toStdString();
  std::optional<ProbeShift> shift = reserveProbeShift(config);
  if (!shift) co_return ProbeResult::failed(ProbeFailure::noFreePorts);
  const auto httpPort = static_cast<quint16>(vpn::socksPortOf(config) + shift->value() + 1);
  std::unique_ptr<ProbeCore> core =
      ProbeCore::create(QString::fromStdString(vpn::prepareCoreConfig(config, shift->value())));
  if (!core) co_return ProbeResult::failed(ProbeFailure::measurementFailed, failureText(ProbeFailure::other));
  if (!co_await core->start(settings.corePath)) co_return ProbeResult::failed(ProbeFailure::coreDidNotStart);

  ProbeResult result = ProbeResult::failed(ProbeFailure::coreNotListening);
  if (co_await waitForPort(*core, httpPort, settings.coreStartLimit)) {
    // Named first: gcc 12 destroys a temporary argument of an awaited call twice.
    DirectProbeRequest request{.url = settings.checkUrl, .timeout = settings.requestLimit, .proxyPort = httpPort};
    result = co_await probeDirect(std::move(request));
  }
  // The shift is released only after the core has let go of its ports.
  co_await core->end();
  co_return result;
}

}  // namespace

QCoro::Task<ProbeResult> measureDelay(QString serverConfig, DelayProbeSettings settings) {
  ProbeResult result;
  try {
    result = co_await measureThroughCore(serverConfig, settings);
  } catch (...) {
    result = ProbeResult::failed(ProbeFailure::measurementFailed,
                                 QString::fromStdString(failureCategory(std::current_exception())));
  }
  if (result.delayMs < 1 || result.failure) {
    Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed, {.stage = DiagnosticStage::health});
  }
  co_return result;
}

}  // namespace orvantis::probes

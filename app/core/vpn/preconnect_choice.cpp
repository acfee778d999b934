#include "app/core/vpn/preconnect_choice.h"

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/probes/probe_controller.h"
#include "app/core/vpn/vpn_errors.h"

namespace orvantis::vpn {

QCoro::Task<> chooseBeforeConnect(probes::ProbeController& probes) {
  try {
    QCoro::Task<bool> probing = probes.runBoundedPreconnectProbe();
    if (!co_await std::move(probing)) {
      Diagnostics::current().record(
          DiagnosticSource::vpn, DiagnosticCode::timeout,
          {.stage = DiagnosticStage::connect,
           .error = std::make_exception_ptr(VpnTimeoutError("optional auto-selection deadline"))});
    }
  } catch (...) {
    Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::connect, .error = std::current_exception()});
  }
}

}  // namespace orvantis::vpn

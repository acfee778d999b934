/*
 * Puts the ad-block filter into a start plan before it is used. Settings are loaded first, then
 * the filter, and the main and fallback configurations are rewritten in place. Failures meet in
 * one outer handler, which records them and returns false.
 */
#include "app/core/vpn/adblock_plan.h"

#include <exception>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_filter.h"
#include "app/core/adblock/adblock_settings.h"
#include "app/core/adblock/apply_adblock.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::vpn {
namespace {

using adblock::AdBlockSettings;

void filterRequest(StartRequest& request, const adblock::AdBlockFilter& filter, const AdBlockSettings& settings) {
  request.config =
      QString::fromStdString(adblock::applyAdBlock(request.config.toStdString(), filter, settings.exceptions));
}

}  // namespace

bool applyAdBlockToPlan(StartPlan& plan, PreferencesStore& preferences) {
  try {
    AdBlockSettings settings;
    try {
      settings = AdBlockSettings::load(preferences);
    } catch (const adblock::AdBlockUnavailable&) {
      // The rethrow reaches the outer handler, so unreadable settings count as a failure unless
      // the stored value still says off.
      if (!AdBlockSettings::storedAsOff(preferences)) throw;
      return true;
    }
    if (!settings.enabled) return true;
    const adblock::AdBlockFilter& filter = adblock::AdBlockFilter::load();
    filterRequest(plan.request, filter, settings);
    // If this throws, the main request is already filtered, so a plan that came back false is half
    // changed and must not be reused.
    if (plan.fallback) filterRequest(*plan.fallback, filter, settings);
    return true;
  } catch (const std::exception&) {
    Diagnostics::current().record(DiagnosticSource::vpn, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::connect, .error = std::current_exception()});
    return false;
  }
}

}  // namespace orvantis::vpn

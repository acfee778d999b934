/*
 * Answers the consent question from the preferences and stores a new answer. granted() caches its
 * first reading, and pendingCleanup() is asked before the stored answer is read, so a half-stored
 * change counts as a refusal. set() moves the generation on and turns the cached answer off before
 * persist() writes, which lets work that calls holds() notice the change at once.
 */
#include "app/core/telemetry/telemetry_consent.h"

#include <stdexcept>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/telemetry/telemetry_keys.h"
#include "app/core/telemetry/telemetry_network.h"

namespace orvantis::telemetry {
namespace {

// Compared with >=, so a stored version of 0 or 1 counts as unanswered.
constexpr int kAnswered = 2;
constexpr int kCleanupDecline = 1;
constexpr int kCleanupAllow = 2;

void require(bool written, const char* what) {
  if (written) return;
  Diagnostics::current().record(DiagnosticSource::telemetry, DiagnosticCode::rejected,
                                {.stage = DiagnosticStage::write,
                                 .error = std::make_exception_ptr(std::runtime_error("preference write rejected"))});
  throw std::runtime_error(what);
}

}  // namespace

TelemetryConsent::TelemetryConsent(PreferencesStore& preferences) : preferences_(preferences) {}

// A marker of 2 restores a pending yes, another non-zero value a pending no. granted_ becomes
// false here, so later granted() calls answer from the cache.
bool TelemetryConsent::pendingCleanup() const {
  const qint64 pending = preferences_.getInt(kCleanupKey).value_or(0);
  if (pending == 0) return false;
  granted_ = false;
  saveFailed_ = true;
  pendingChoice_ = pending == kCleanupAllow;
  return true;
}

bool TelemetryConsent::granted() const {
  if (granted_) return *granted_;
  if (pendingCleanup()) return false;
  granted_ = preferences_.getBool(kConsentKey).value_or(false) &&
             preferences_.getInt(kConsentVersionKey).value_or(0) >= kAnswered;
  return *granted_;
}

bool TelemetryConsent::answered() const {
  if (pendingCleanup()) return false;
  return preferences_.getInt(kConsentVersionKey).value_or(0) >= kAnswered;
}

bool TelemetryConsent::holds(int generation) const { return generation == generation_ && granted(); }

bool TelemetryConsent::set(bool choice) {
  ++generation_;
  // Turned off before withdrawn() goes out, so a listener that calls holds() already gets false.
  granted_ = false;
  pendingChoice_ = choice;
  if (!choice) emit withdrawn();
  const bool stored = persist(choice);
  emit changed();
  return stored;
}

bool TelemetryConsent::persist(bool choice) {
  try {
    // Version 0 goes in first: if the run ends at a later step, the version alone keeps granted()
    // and answered() false.
    require(preferences_.setInt(kConsentVersionKey, 0), "telemetry preference write rejected");
    require(preferences_.setInt(kCleanupKey, choice ? kCleanupAllow : kCleanupDecline),
            "telemetry preference write rejected");
    require(preferences_.setBool(kConsentKey, choice), "telemetry preference write rejected");
    // A change of consent always takes what was collected with it.
    require(preferences_.setStringList(kQueueKey, {}), "telemetry queue clear rejected");
    require(clearNetworkDescription(preferences_), "telemetry network cache clear rejected");
    require(preferences_.setInt(kCleanupKey, 0), "telemetry preference write rejected");
    // Written last, once the marker is gone; a run that ends between the two still reads as
    // unanswered.
    require(preferences_.setInt(kConsentVersionKey, kAnswered), "telemetry preference write rejected");
  } catch (...) {
    granted_ = false;
    saveFailed_ = true;
    pendingChoice_ = choice;
    Diagnostics::current().record(DiagnosticSource::telemetry, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::write, .error = std::current_exception()});
    // What was collected must not outlive a refusal, even half stored.
    if (!choice) {
      // The throw may have come before the clearing steps above, so both are tried here; their
      // results are ignored because the change already counts as failed.
      preferences_.setStringList(kQueueKey, {});
      clearNetworkDescription(preferences_);
    }
    return false;
  }
  granted_ = choice;
  saveFailed_ = false;
  pendingChoice_.reset();
  return true;
}

}  // namespace orvantis::telemetry

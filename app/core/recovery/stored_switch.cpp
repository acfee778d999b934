#include "app/core/recovery/stored_switch.h"

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::recovery {

// key_ has to be declared before on_, which is read through it; the parameter has been moved from
// by then.
StoredSwitch::StoredSwitch(PreferencesStore& preferences, QString key)
    : preferences_(preferences), key_(std::move(key)), on_(preferences.getBool(key_).value_or(false)) {}

void StoredSwitch::set(bool on) {
  if (on != on_) {
    on_ = on;
    emit changed(on);
  }
  if (!preferences_.setBool(key_, on)) {
    Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::write});
  }
}

}  // namespace orvantis::recovery

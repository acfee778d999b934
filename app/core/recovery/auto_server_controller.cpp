/*
 * Supplies the inherited switch with the key its value is stored under, taking the preferences
 * store directly or from a scope.
 */
#include "app/core/recovery/auto_server_controller.h"

#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/provider_scope.h"

namespace orvantis::recovery {

AutoServerController::AutoServerController(PreferencesStore& preferences)
    : StoredSwitch(preferences, kPreferenceKey) {}

AutoServerController::AutoServerController(ProviderScope& scope)
    : AutoServerController(scope.provided<PreferencesStore>()) {}

}  // namespace orvantis::recovery

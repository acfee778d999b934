/*
 * Ties the inherited switch to its own preference key; the scope constructor fetches the
 * preferences store and delegates to the other constructor.
 */
#include "app/core/recovery/auto_reconnect_controller.h"

#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/provider_scope.h"

namespace orvantis::recovery {

AutoReconnectController::AutoReconnectController(PreferencesStore& preferences)
    : StoredSwitch(preferences, kPreferenceKey) {}

AutoReconnectController::AutoReconnectController(ProviderScope& scope)
    : AutoReconnectController(scope.provided<PreferencesStore>()) {}

}  // namespace orvantis::recovery

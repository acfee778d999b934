#pragma once
// The migration of the subscription secrets at start and from the
// diagnostics screen's retry.

#include <QCoroTask>

#include "app/core/sekrety/secret_context.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::sekrety {

// Runs `perenestiVseSekrety` unless it is already running, in which case it
// waits for the running one. The outcome is kept under the key "startup":
// recovered on success, failing (stage migrate) otherwise. Never throws.
QCoro::Task<> retryStorageMigration(SecretContext& context, PreferencesStore& preferences);

}  // namespace orvantis::sekrety

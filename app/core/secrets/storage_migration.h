#pragma once
// The migration of the subscription secrets at start and from the
// diagnostics screen's retry.

#include <QCoroTask>

#include "app/core/secrets/secret_context.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::secrets {

// Runs `migrateAllSecrets` unless it is already running, in which case it
// waits for the running one. The outcome is kept under the key "startup":
// recovered on success, failing (stage migrate) otherwise. Never throws.
QCoro::Task<> retryStorageMigration(SecretContext& context, PreferencesStore& preferences);

}  // namespace orvantis::secrets

#pragma once
// What the secret functions work with during one run.

#include <QHash>
#include <QString>

#include "app/core/foundation/async_helpers.h"
#include "app/core/secrets/protected_store.h"
#include "app/core/secrets/storage_health.h"

namespace orvantis::secrets {

struct SecretContext {
  ProtectedStore& store;
  StorageHealth& health;
  // Values the protected store refused in this run, by protected key. They
  // stand in for the stored value until a later write gets through; secrets
  // are never written to a plain place instead.
  QHash<QString, QString> held{};
  // The running `retryStorageMigration`, shared by every caller.
  SingleFlight migration{};
};

}  // namespace orvantis::secrets

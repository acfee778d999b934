/*
 * Runs the migration of the secrets through the runner held in the context and files its result as
 * a health entry under one key.
 */
#include "app/core/secrets/storage_migration.h"

#include "app/core/secrets/secrets.h"

namespace orvantis::secrets {
namespace {

const QString kStartupKey = QStringLiteral("startup");

QCoro::Task<> Migrate(SecretContext& context, PreferencesStore& preferences) {
  try {
    co_await migrateAllSecrets(context, preferences);
    context.health.recovered(kStartupKey);
  } catch (...) {
    context.health.failure(kStartupKey, DiagnosticStage::migrate, std::current_exception());
  }
}

}  // namespace

QCoro::Task<> retryStorageMigration(SecretContext& context, PreferencesStore& preferences) {
  // Both references are used after suspension, so the context and the preferences must outlive the
  // run.
  co_await context.migration.run([&context, &preferences] { return Migrate(context, preferences); });
}

}  // namespace orvantis::secrets

/*
 * Runs the secret migration through the context's shared runner and turns its outcome, success or
 * exception, into the health state of one key.
 */
#include "app/core/sekrety/storage_migration.h"

#include "app/core/sekrety/sekrety.h"

namespace orvantis::sekrety {
namespace {

const QString kStartupKey = QStringLiteral("startup");

// Both references must stay valid until the run ends, as the coroutine keeps them across its
// suspensions.
QCoro::Task<> Migrate(SecretContext& context, PreferencesStore& preferences) {
  try {
    co_await perenestiVseSekrety(context, preferences);
    context.health.recovered(kStartupKey);
  } catch (...) {
    context.health.failure(kStartupKey, DiagnosticStage::migrate, std::current_exception());
  }
}

}  // namespace

QCoro::Task<> retryStorageMigration(SecretContext& context, PreferencesStore& preferences) {
  co_await context.migration.run([&context, &preferences] { return Migrate(context, preferences); });
}

}  // namespace orvantis::sekrety

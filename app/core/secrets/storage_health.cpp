/*
 * Keeps the set of failing keys and turns its changes into diagnostic records and signals: each
 * failure is recorded, but a signal goes out only when the set stops or starts being empty.
 */
#include "app/core/secrets/storage_health.h"

#include "app/core/diagnostics/diagnostics.h"

namespace orvantis::secrets {

void StorageHealth::failure(const QString& key, DiagnosticStage stage, std::exception_ptr error,
                            std::source_location where) {
  // Read before the insert, after which the set is never empty: a second failing key is recorded
  // but emits nothing.
  const bool wasDegraded = degraded();
  failing_.insert(key);
  Diagnostics::current().record(
      DiagnosticSource::storage, DiagnosticCode::degraded,
      {.stage = stage, .severity = DiagnosticSeverity::warning, .error = std::move(error)}, where);
  if (!wasDegraded) emit degradedChanged(true);
}

void StorageHealth::recovered(const QString& key) {
  if (!failing_.remove(key)) return;
  Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::recovered);
  // With two keys failing, the first recovery is recorded and only the second emits.
  if (!degraded()) emit degradedChanged(false);
}

void StorageHealth::setUnavailable(bool unavailable) {
  if (unavailable == unavailable_) return;
  unavailable_ = unavailable;
  emit unavailableChanged(unavailable);
}

StorageHealth& storageHealth() {
  static StorageHealth instance;
  return instance;
}

}  // namespace orvantis::secrets

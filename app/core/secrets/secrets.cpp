#include "app/core/secrets/secrets.h"

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/secrets/state_error.h"

namespace orvantis::secrets {
namespace {

std::optional<QString> NonEmpty(std::optional<QString> text) {
  if (text && text->isEmpty()) return std::nullopt;
  return text;
}

// Writes `value` and reads it back; throws what the store threw.
QCoro::Task<bool> WriteVerified(ProtectedStore& store, const QString& key, const QString& value) {
  co_await store.write(key, value);
  const std::optional<QString> back = co_await store.read(key);
  co_return back.value_or(QString()) == value;
}

LegacyRead PreferenceRead(PreferencesStore& preferences, QString name) {
  return [&preferences, name] { return preferences.getString(name); };
}

LegacyDelete PreferenceDelete(PreferencesStore& preferences, QString name) {
  return [&preferences, name] {
    if (!preferences.remove(name)) throw StateError("legacy_remove_failed");
  };
}

// After a refused write or delete: is there no protected store at all? The
// store's own answers to those do not say; a read does.
QCoro::Task<> noteWhetherTheStoreIsMissing(SecretContext& context, const QString& key) {
  if (context.health.unavailable()) co_return;
  try {
    co_await context.store.read(key);
  } catch (const StoreUnavailableError&) {
    context.health.setUnavailable(true);
  } catch (...) {
  }
}

}  // namespace

QCoro::Task<bool> writeSecret(SecretContext& context, QString key, LegacyDelete legacyDelete,
                                QString value) {
  try {
    const bool verified = co_await WriteVerified(context.store, key, value);
    if (verified) {
      legacyDelete();
      context.held.remove(key);
      context.health.recovered(key);
      co_return true;
    }
    context.health.failure(key, DiagnosticStage::write);
  } catch (...) {
    context.health.failure(key, DiagnosticStage::write, std::current_exception());
  }
  context.held.insert(key, value);
  co_await noteWhetherTheStoreIsMissing(context, key);
  co_return false;
}

QCoro::Task<SecretMigration> migrateSecret(SecretContext& context, QString key, LegacyRead legacyRead,
                                            LegacyDelete legacyDelete) {
  // A value held for the run is newer than anything stored.
  std::optional<QString> source = context.held.contains(key)
                                      ? std::optional<QString>(context.held.value(key))
                                      : std::nullopt;
  if (!source) {
    bool readable = true;
    bool noStore = false;
    try {
      std::optional<QString> stored = co_await context.store.read(key);
      context.health.setUnavailable(false);
      stored = NonEmpty(std::move(stored));
      if (stored) {
        try {
          legacyDelete();
        } catch (...) {
          context.health.failure(key, DiagnosticStage::delete_, std::current_exception());
          co_return SecretMigration{true, false, stored};
        }
        context.health.recovered(key);
        co_return SecretMigration{false, false, stored};
      }
    } catch (const StoreUnavailableError&) {
      // Without any protected store nothing can be stored there: the run
      // goes on with what it holds in memory and reads that as absent.
      context.health.failure(key, DiagnosticStage::read, std::current_exception());
      context.health.setUnavailable(true);
      noStore = true;
    } catch (...) {
      context.health.failure(key, DiagnosticStage::read, std::current_exception());
      readable = false;
    }
    source = NonEmpty(legacyRead());
    if (!source) {
      if (!readable) throw StateError("secret_read_failed");
      if (!noStore) context.health.recovered(key);
      co_return SecretMigration{};
    }
  }

  try {
    const bool verified = co_await WriteVerified(context.store, key, *source);
    if (verified) {
      context.held.remove(key);
      legacyDelete();
      context.health.recovered(key);
      Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::succeeded,
                                    {.stage = DiagnosticStage::migrate});
      co_return SecretMigration{false, true, NonEmpty(*source)};
    }
    context.health.failure(key, DiagnosticStage::migrate);
  } catch (...) {
    context.health.failure(key, DiagnosticStage::migrate, std::current_exception());
  }
  co_return SecretMigration{NonEmpty(legacyRead()).has_value(), false, NonEmpty(*source)};
}

QCoro::Task<std::optional<QString>> readSecret(SecretContext& context, QString key,
                                                    PreferencesStore& preferences, QString legacyName) {
  // Named: GCC 12 destroys a lambda made inside a co_await expression twice.
  LegacyRead legacyRead = PreferenceRead(preferences, legacyName);
  LegacyDelete legacyDelete = PreferenceDelete(preferences, legacyName);
  const SecretMigration result =
      co_await migrateSecret(context, key, std::move(legacyRead), std::move(legacyDelete));
  co_return result.value;
}

QCoro::Task<bool> storeSecret(SecretContext& context, QString key, PreferencesStore& preferences,
                                 QString legacyName, QString value) {
  LegacyDelete legacyDelete = PreferenceDelete(preferences, legacyName);
  const bool verified = co_await writeSecret(context, key, std::move(legacyDelete), std::move(value));
  co_return verified;
}

QCoro::Task<bool> forgetSecret(SecretContext& context, QString key, PreferencesStore& preferences,
                              QString legacyName) {
  bool deleted = true;
  std::exception_ptr refused;
  try {
    co_await context.store.erase(key);
    context.held.remove(key);
    context.health.recovered(key);
  } catch (...) {
    refused = std::current_exception();
  }
  if (refused) {
    co_await noteWhetherTheStoreIsMissing(context, key);
    // Without any protected store nothing was kept there: forgetting what
    // the run holds is the whole deletion.
    if (context.health.unavailable()) {
      context.held.remove(key);
    } else {
      context.health.failure(key, DiagnosticStage::delete_, refused);
      deleted = false;
    }
  }
  if (!deleted) {
    // An empty text reads as none; the key stays failing until a delete or
    // write of it succeeds.
    try {
      co_await context.store.write(key, QString());
      context.held.remove(key);
    } catch (...) {
      context.held.insert(key, QString());
    }
  }
  const bool legacyRemoved = preferences.remove(legacyName);
  co_return deleted && legacyRemoved;
}

QCoro::Task<> migrateAllSecrets(SecretContext& context, PreferencesStore& preferences) {
  static const std::pair<QString, QString> kSecrets[] = {
      {kSubscriptionLinkKey, kSubscriptionLinkLegacy}, {kSubscriptionKey, kSubscriptionLegacy}};
  std::exception_ptr first;
  for (const auto& [key, legacy] : kSecrets) {
    try {
      co_await readSecret(context, key, preferences, legacy);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace orvantis::secrets

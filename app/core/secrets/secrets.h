#pragma once
// Protected secrets: write with read-back verification, lazy migration from
// a legacy plain place, deletion. A value the protected store refuses is held
// in memory for the run (see SecretContext) and storage is marked degraded;
// it is never written in the clear. Legacy plain values left by earlier
// versions are still read and moved into the protected store.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "app/core/secrets/secret_context.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::secrets {

inline const QString kSubscriptionLinkKey = QStringLiteral("orvantis.secure.subscriptionLink");
inline const QString kSubscriptionLinkLegacy = QStringLiteral("orvantis.subscription.link");
inline const QString kSubscriptionKey = QStringLiteral("orvantis.secure.subscription");
inline const QString kSubscriptionLegacy = QStringLiteral("orvantis.subscription.raw");

// The outcome of `migrateSecret`.
struct SecretMigration {
  bool legacyCopyLeft = false;  // a legacy plain copy remains
  bool movedNow = false;      // moved into the protected store during this call
  std::optional<QString> value;
};

// Reads the legacy plain copy; none when there is none.
using LegacyRead = std::function<std::optional<QString>()>;
// Removes the legacy plain copy; throws when it cannot.
using LegacyDelete = std::function<void()>;

// Writes `value` under `key` and reads it back. True when verified (the
// legacy copy is then removed); false when refused or different, the value
// being held for the run.
QCoro::Task<bool> writeSecret(SecretContext& context, QString key, LegacyDelete legacyDelete,
                                QString value);

// The value under `key`: the value held for the run, else the protected
// value, else the legacy copy, moving a held or legacy value into the
// protected store. An empty text counts as none. Throws the state error
// "secret_read_failed" when the protected store cannot be read and no held
// or legacy value stands in: an unreadable store never reads as empty. A
// system without any protected store reads as empty (nothing can be there).
QCoro::Task<SecretMigration> migrateSecret(SecretContext& context, QString key, LegacyRead legacyRead,
                                            LegacyDelete legacyDelete);

// The secret functions with a preference of `preferences` as the legacy place.
QCoro::Task<std::optional<QString>> readSecret(SecretContext& context, QString key,
                                                    PreferencesStore& preferences, QString legacyName);
QCoro::Task<bool> storeSecret(SecretContext& context, QString key, PreferencesStore& preferences,
                                 QString legacyName, QString value);
// Deletes the protected value and the legacy preference. When the protected
// delete fails, the value is overwritten with an empty text (held empty when
// even that fails), so it reads as none, and the key stays failing. False
// unless both places were cleared.
QCoro::Task<bool> forgetSecret(SecretContext& context, QString key, PreferencesStore& preferences,
                              QString legacyName);

// Migrates the subscription link, then the subscription text; both are tried
// and the first failure is rethrown afterwards.
QCoro::Task<> migrateAllSecrets(SecretContext& context, PreferencesStore& preferences);

}  // namespace orvantis::secrets

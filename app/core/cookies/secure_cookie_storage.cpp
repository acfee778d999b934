#include "app/core/cookies/secure_cookie_storage.h"

#include "app/core/secrets/secrets.h"
#include "app/core/secrets/state_error.h"

namespace orvantis::cookies {

SecureCookieStorage::SecureCookieStorage(secrets::SecretContext& secrets, QString plainFolder)
    : secrets_(secrets), plain_(std::move(plainFolder)) {}

QString SecureCookieStorage::protectedKey(const QString& key) {
  return QStringLiteral("orvantis.session.") +
         QString::fromLatin1(key.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QCoro::Task<std::optional<QString>> SecureCookieStorage::read(QString key) {
  const std::optional<QString> plain = plain_.read(key);
  if (plain == kDeletedMarker) {
    co_await write(key, kDeletedMarker);
    co_return std::nullopt;
  }
  // Named: GCC 12 destroys a lambda made inside a co_await expression twice.
  secrets::LegacyRead legacyRead = [plain] { return plain; };
  secrets::LegacyDelete legacyDelete = [this, key] { plain_.remove(key); };
  const secrets::SecretMigration result = co_await secrets::migrateSecret(
      secrets_, protectedKey(key), std::move(legacyRead), std::move(legacyDelete));
  if (result.value == kDeletedMarker) co_return std::nullopt;
  co_return result.value;
}

QCoro::Task<> SecureCookieStorage::write(QString key, QString value) {
  secrets::LegacyDelete legacyDelete = [this, key] { plain_.remove(key); };
  const bool verified =
      co_await secrets::writeSecret(secrets_, protectedKey(key), std::move(legacyDelete), value);
  if (verified) co_return;
  // Without any protected store the session lives in memory for this run
  // (the person is told it will not be remembered); a store that refuses a
  // value is a failure.
  if (secrets_.health.unavailable()) co_return;
  if (value != kDeletedMarker) throw secrets::StateError("session_write_unverified");
  plain_.write(key, kDeletedMarker);
}

QCoro::Task<> SecureCookieStorage::remove(QString key) { co_await write(key, kDeletedMarker); }

QCoro::Task<> SecureCookieStorage::removeAll(QStringList keys) {
  for (const QString& key : keys) co_await write(key, kDeletedMarker);
}

}  // namespace orvantis::cookies

/*
 * Keeps the text of each key as a UTF-8 file in one folder; reading, writing and removing share
 * pathOf, so they agree on the file.
 */
#include "app/core/cookies/plain_cookie_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "app/core/secrets/state_error.h"

namespace orvantis::cookies {

QString PlainCookieFiles::pathOf(const QString& key) const {
  // For example, the key ".index" gives the file name "LmluZGV4".
  return folder_ + QLatin1Char('/') +
         QString::fromLatin1(key.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> PlainCookieFiles::read(const QString& key) const {
  QFile file(pathOf(key));
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) throw secrets::StateError("legacy_read_failed");
  return QString::fromUtf8(file.readAll());
}

void PlainCookieFiles::write(const QString& key, const QString& text) const {
  QSaveFile file(pathOf(key));
  // The folder must exist before the file can be opened. QSaveFile replaces the old file only at
  // commit, so a failure in an earlier step leaves the former text whole.
  const bool written = QDir().mkpath(folder_) && file.open(QIODevice::WriteOnly) &&
                       file.write(text.toUtf8()) >= 0 && file.commit();
  if (!written) throw secrets::StateError("legacy_write_failed");
}

void PlainCookieFiles::remove(const QString& key) const {
  QFile file(pathOf(key));
  if (file.exists() && !file.remove()) throw secrets::StateError("legacy_remove_failed");
}

}  // namespace orvantis::cookies

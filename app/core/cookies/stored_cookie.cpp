/*
 * Turns a cookie and its creation time into one text and back; normalized() goes both ways, so its
 * result equals a later read from storage.
 */
#include "app/core/cookies/stored_cookie.h"

namespace orvantis::cookies {
namespace {

const QString kCreatedMark = QStringLiteral(";_crt=");

}  // namespace

QString StoredCookie::serialized() const {
  return QString::fromUtf8(cookie.toRawForm(QNetworkCookie::Full)) + kCreatedMark +
         QString::number(created.toMSecsSinceEpoch());
}

std::optional<StoredCookie> StoredCookie::parse(const QString& text) {
  // The last mark is the one serialized() appended, so a cookie whose own text contains ";_crt="
  // still splits correctly.
  const qsizetype mark = text.lastIndexOf(kCreatedMark);
  if (mark < 0) return std::nullopt;
  bool ok = false;
  const qint64 created = text.mid(mark + kCreatedMark.size()).toLongLong(&ok);
  if (!ok) return std::nullopt;
  const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(text.left(mark).toUtf8());
  if (cookies.size() != 1) return std::nullopt;
  return StoredCookie{cookies.front(), QDateTime::fromMSecsSinceEpoch(created, Qt::UTC)};
}

std::optional<StoredCookie> StoredCookie::normalized(const QNetworkCookie& cookie,
                                                     const QDateTime& created) {
  return parse(StoredCookie{cookie, created}.serialized());
}

// A session cookie has no expiry date and is therefore tested first; an expiry equal to now
// already counts as expired.
bool StoredCookie::expired(const QDateTime& now) const {
  return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

}  // namespace orvantis::cookies

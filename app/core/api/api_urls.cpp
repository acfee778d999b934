/*
 * Builds request URLs by extending the path of a base URL, and compares the origins of two URLs.
 */
#include "app/core/api/api_urls.h"

namespace orvantis::api {

QUrl urlOf(const QUrl& base, const QString& path) {
  // Trailing slashes go because `path` brings its own: "/v1/" and "/auth/me" give "/v1/auth/me".
  QString basePath = base.path();
  while (basePath.endsWith(u'/')) basePath.chop(1);
  QUrl url = base;
  url.setPath(basePath + path);
  return url;
}

QUrl meUrlOf(const QUrl& base) { return urlOf(base, QStringLiteral("/auth/me")); }

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

}  // namespace orvantis::api

/*
 * Decides which hosts, paths and origins belong together, as plain functions without state. Host
 * comparisons are literal, so callers pass hosts through canonicalHost first.
 */
#include "app/core/cookies/cookie_rules.h"

#include <QHostAddress>

namespace orvantis::cookies {
namespace {

int DefaultPort(const QString& scheme) {
  if (scheme == QLatin1String("https")) return 443;
  if (scheme == QLatin1String("http")) return 80;
  // With an unknown scheme and no explicit port, both URLs report -1 and so still compare equal.
  return -1;
}

}  // namespace

QString canonicalHost(const QUrl& url) { return url.host(QUrl::FullyEncoded).toLower(); }

bool isIpAddress(const QString& host) { return !QHostAddress(host).isNull(); }

bool domainMatches(const QString& host, const QString& domain) {
  if (host == domain) return true;
  if (isIpAddress(host) || domain.isEmpty()) return false;
  // The character before the suffix must be a dot: for "example.com", "a.example.com" matches
  // while "badexample.com" does not. Equality was handled above, so host is longer here and the
  // index is not negative.
  return host.endsWith(domain) && host.at(host.size() - domain.size() - 1) == QLatin1Char('.');
}

QString defaultPath(const QUrl& url) {
  const QString path = url.path(QUrl::FullyEncoded);
  if (!path.startsWith(QLatin1Char('/'))) return QStringLiteral("/");
  const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
  // "/a/b" gives "/a"; "/a" has its last slash at 0 and gives "/".
  return last == 0 ? QStringLiteral("/") : path.left(last);
}

bool pathMatches(const QString& requestPath, const QString& cookiePath) {
  if (requestPath == cookiePath) return true;
  if (!requestPath.startsWith(cookiePath)) return false;
  // Cookie path "/docs" covers "/docs/a" but not "/docsx". The request path is strictly longer
  // here, which keeps at() in range.
  return cookiePath.endsWith(QLatin1Char('/')) || requestPath.at(cookiePath.size()) == QLatin1Char('/');
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
  const QString scheme = a.scheme().toLower();
  return scheme == b.scheme().toLower() && canonicalHost(a) == canonicalHost(b) &&
         a.port(DefaultPort(scheme)) == b.port(DefaultPort(scheme));
}

}  // namespace orvantis::cookies

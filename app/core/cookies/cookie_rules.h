#pragma once
// The matching rules of RFC 6265 that the jar relies on.

#include <QString>
#include <QUrl>

namespace orvantis::cookies {

// The request host in lower-case ASCII (punycode for international names),
// without the brackets of an IPv6 address.
QString canonicalHost(const QUrl& url);

bool isIpAddress(const QString& host);

// Whether `host` is `domain` or a name under it; an IP address only matches itself.
bool domainMatches(const QString& host, const QString& domain);

// The path a cookie without a usable Path attribute gets: the request path
// up to its last "/", or "/" when that leaves nothing.
QString defaultPath(const QUrl& url);

// Whether a cookie of `cookiePath` is sent for a request of `requestPath`.
bool pathMatches(const QString& requestPath, const QString& cookiePath);

// Scheme, host and port (with the scheme's default) are equal.
bool sameOrigin(const QUrl& a, const QUrl& b);

}  // namespace orvantis::cookies

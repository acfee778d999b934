#pragma once
// The URLs of requests under a base URL (https://host/api/v1/public).

#include <QString>
#include <QUrl>

namespace orvantis::api {

// The base's path followed by `path`.
QUrl urlOf(const QUrl& base, const QString& path);
// Where a saved session of the base's host is looked for: its /auth/me.
QUrl meUrlOf(const QUrl& base);
// Scheme, host and port (443 when none is given) are equal.
bool sameOrigin(const QUrl& a, const QUrl& b);

}  // namespace orvantis::api

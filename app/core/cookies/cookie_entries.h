#pragma once
// The texts of the jar's storage entries. Unreadable texts and cookies are
// skipped: what cannot be read cannot be sent either.

#include <QSet>
#include <QString>

#include <optional>

#include "app/core/cookies/persistent_cookie_jar.h"

namespace orvantis::cookies {

QString encodePathCookies(const PathCookies& cookies);
PathCookies decodePathCookies(const std::optional<QString>& text);

QString encodeDomains(const CookieMap& domains);
CookieMap decodeDomains(const std::optional<QString>& text);

QString encodeIndex(const QSet<QString>& hosts);
QStringList decodeIndex(const std::optional<QString>& text);

}  // namespace orvantis::cookies

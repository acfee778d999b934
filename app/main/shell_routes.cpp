/*
 * Turns a path-and-query string into a Location by exact match against kRoutePaths; a string with
 * a scheme, host or fragment gives none.
 */
#include "app/main/shell_routes.h"

#include <QUrl>
#include <QUrlQuery>

namespace orvantis::shell {

std::optional<Location> locate(const QString& location) {
  const QUrl url(location, QUrl::StrictMode);
  if (!url.isValid() || !url.isRelative() || !url.host().isEmpty() || !url.fragment().isEmpty()) return std::nullopt;
  const QString path = url.path();
  for (const char* known : kRoutePaths) {
    if (path != QLatin1String(known)) continue;
    // Only "/login" reads mode: "/account?mode=register" still matches its path, with registerMode
    // false.
    const bool registerMode = path == u"/login" && QUrlQuery(url).queryItemValue(QStringLiteral("mode")) == u"register";
    return Location{path, registerMode};
  }
  return std::nullopt;
}

}  // namespace orvantis::shell

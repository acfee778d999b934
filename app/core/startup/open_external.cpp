/*
 * Passes a link to the desktop only if it parses strictly and names a scheme, so a bare
 * "example.com" is refused beforehand.
 */
#include "app/core/startup/open_external.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/core/foundation/debug_log.h"

namespace orvantis {

bool openExternal(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  if (QDesktopServices::openUrl(url)) return true;
  debugLine(QStringLiteral("could not open an external link"));
  return false;
}

}  // namespace orvantis

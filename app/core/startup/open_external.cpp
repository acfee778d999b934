/*
 * Passes a text to the desktop only if it is a strictly valid URL with a scheme, so a bare
 * "example.com" is turned down.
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
  debugLine(QStringLiteral("не удалось открыть внешнюю ссылку"));
  return false;
}

}  // namespace orvantis

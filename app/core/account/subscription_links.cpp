/*
 * Turns typed text into a subscription link and a subscription link into its CDN counterpart, both
 * against the given hosts. The mirror is built only after authorityMatches has compared the parsed
 * host, so a lookalike prefix does not pass.
 */
#include "app/core/account/subscription_links.h"

#include <QRegularExpression>
#include <QUrl>

#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/redaction.h"
#include "app/core/security_boundaries/url_policy.h"

namespace orvantis::account {
namespace {

bool hasWebScheme(const QString& text) {
  return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

std::optional<QString> normalizeSubscriptionInput(const QString& text, const ServiceHosts& hosts) {
  static const QRegularExpression bareCode(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  const QString input = text.trimmed();
  if (input.isEmpty()) return std::nullopt;
  // Without a slash only a bare code is possible: "abc_1" becomes a link, while "example.com"
  // fails on its dot and gives none.
  if (!input.contains(QLatin1Char('/')) && !hasWebScheme(input)) {
    if (!bareCode.match(input).hasMatch()) return std::nullopt;
    return QStringLiteral("https://") + hosts.subscription + QLatin1Char('/') + input;
  }
  const QString link = hasWebScheme(input) ? input : QStringLiteral("https://") + input;
  if (security::UrlPolicy::subscription(link, hosts)) return link;
  const QUrl parsed(link);
  debugLine(QStringLiteral("subscription link on a foreign host refused: ") +
            redactSensitive(parsed.host(), hosts));
  return std::nullopt;
}

std::optional<QString> subscriptionViaCdn(const QString& link, const ServiceHosts& hosts) {
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QLatin1String("https")) return std::nullopt;
  if (!authorityMatches(url, hosts.subscription) || !url.userInfo().isEmpty()) return std::nullopt;
  // The path stays percent-encoded and loses its leading slashes: "//abc" becomes "/sub/abc" on
  // the CDN. A query or fragment is not carried over.
  QString rest = url.path(QUrl::FullyEncoded);
  while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
  if (rest.isEmpty()) return std::nullopt;
  return QStringLiteral("https://") + hosts.cdn + QStringLiteral("/sub/") + rest;
}

bool authorityMatches(const QUrl& url, const QString& authority) {
  QString own = url.host().toLower();
  // port() is -1 when the URL names none. A written ":443" is kept, so it does not match an
  // authority without a port.
  if (url.port() != -1) own += QLatin1Char(':') + QString::number(url.port());
  return own == authority.toLower();
}

}  // namespace orvantis::account

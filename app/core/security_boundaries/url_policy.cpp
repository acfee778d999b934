/*
 * Decides whether a link may be used, by comparing it with the service's configured hosts. Each
 * public check first passes the text through one common routine, which reads the authority twice,
 * once from the raw text and once through QUrl, and gives back the parsed URL only when both
 * agree. The checks for subscriptions and updates then narrow the path, while the one for message
 * links stops at the host.
 */
#include "app/core/security_boundaries/url_policy.h"

#include <QRegularExpression>

namespace orvantis::security {

std::optional<UrlPolicy::Checked> UrlPolicy::checkedHttps(const QString& text, const QStringList& authorities,
                                                          Extras extras) {
  const QString trimmed = text.trimmed();
  // The authority as typed: the parser may read a text differently from the
  // server, so both readings must name the configured authority.
  static const QRegularExpression typedAuthority(QStringLiteral("^https://([^/?#]*)"),
                                                 QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch typed = typedAuthority.match(trimmed);
  if (!typed.hasMatch()) return std::nullopt;
  // Only the typed side is lower-cased and the list lookup is case-sensitive, so the configured
  // authorities must be in lower case already.
  const QString authority = typed.captured(1).toLower();
  if (authority.isEmpty() || !authorities.contains(authority)) return std::nullopt;

  // Strict mode refuses malformed text that the default tolerant mode would repair into a
  // different URL.
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  if (!url.userInfo().isEmpty()) return std::nullopt;
  // A bare "?" or "#" with nothing after it counts as a query or fragment too.
  if (extras == Extras::refused && (url.hasQuery() || url.hasFragment())) return std::nullopt;
  const QString parsed =
      url.host(QUrl::FullyEncoded).toLower() + (url.port() == -1 ? QString() : QStringLiteral(":%1").arg(url.port()));
  if (parsed != authority) return std::nullopt;
  return Checked{url, authority};
}

bool UrlPolicy::isInstallerPath(const QString& path) {
  static const QRegularExpression installer(
      QStringLiteral(R"(^/dl/(setup\.exe|app\.apk|orvantis-\d+(?:\.\d+){1,3}(-setup\.exe|\.apk)|)"
                     R"(orvantis_\d+(?:\.\d+){1,3}_amd64\.deb)$)"));
  return installer.match(path).hasMatch();
}

bool UrlPolicy::subscription(const QString& text, const ServiceHosts& hosts) {
  const auto checked = checkedHttps(text, {hosts.subscription, hosts.cdn});
  if (!checked) return false;
  // Decoded, so that an escaped dot segment such as "%2e%2e" meets the segment check below as
  // "..".
  const QString path = checked->url.path(QUrl::FullyDecoded);
  // A path that starts with "//" reads as a host when resolved as a relative reference, and
  // browsers take a backslash for a slash.
  if (path.isEmpty() || path == QStringLiteral("/") || path.startsWith(QStringLiteral("//")) ||
      path.contains(QLatin1Char('\\'))) {
    return false;
  }
  // A dot segment would let the server resolve the link somewhere else.
  for (const QString& segment : path.split(QLatin1Char('/'))) {
    if (segment == QStringLiteral(".") || segment == QStringLiteral("..")) return false;
  }
  // Encoded: an escaped slash ("/sub%2F...") is not a folder boundary.
  return checked->authority != hosts.cdn || checked->url.path(QUrl::FullyEncoded).startsWith(QStringLiteral("/sub/"));
}

bool UrlPolicy::update(const QString& text, const ServiceHosts& hosts) {
  const auto checked = checkedHttps(text, {hosts.siteDomain, hosts.cdn});
  if (!checked) return false;
  const QString path = checked->url.path(QUrl::FullyEncoded);
  return path == QStringLiteral("/updates.json") || isInstallerPath(path);
}

bool UrlPolicy::messageAction(const QString& text, const ServiceHosts& hosts) {
  return checkedHttps(text, {hosts.siteDomain, hosts.cdn}, Extras::allowed).has_value();
}

}  // namespace orvantis::security

/*
 * Masks service links, bearer tokens and UUIDs in three passes over one copy of the text, leaving
 * the words around them readable.
 */
#include "app/core/security_boundaries/redaction.h"

#include <QRegularExpression>

namespace orvantis::security {

QString redactSensitive(const QString& text, const ServiceHosts& hosts) {
  QString redacted = text;
  // Links to the subscription or CDN host: the path is the subscription code.
  const QRegularExpression serviceLink(
      QStringLiteral("(https://(?:%1|%2))[^\\s\"'<>]*")
          .arg(QRegularExpression::escape(hosts.subscription), QRegularExpression::escape(hosts.cdn)),
      QRegularExpression::CaseInsensitiveOption);
  // The first group keeps scheme and host; a port, path and query after it go, up to white space,
  // a quote or an angle bracket.
  redacted.replace(serviceLink, QStringLiteral("\\1/<redacted>"));

  // Static, unlike the link pattern, which depends on the hosts passed in. The token ends at white
  // space, a comma or a semicolon.
  static const QRegularExpression bearer(QStringLiteral(R"((authorization\s*:\s*bearer\s+|bearer\s+)[^\s,;]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  redacted.replace(bearer, QStringLiteral("\\1<redacted>"));

  static const QRegularExpression uuid(
      QStringLiteral(R"(\b[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\b)"),
      QRegularExpression::CaseInsensitiveOption);
  redacted.replace(uuid, QStringLiteral("<redacted>"));
  return redacted;
}

}  // namespace orvantis::security

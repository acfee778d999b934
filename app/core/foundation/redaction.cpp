/*
 * Masks credentials through a chain of pattern replacements on one copy, each working on what the
 * previous one left. The specific forms keep their prefix, such as a scheme or field name, so a
 * line still shows what stood there. Bare UUIDs go last and whole, catching those no earlier
 * pattern took.
 */
#include "app/core/foundation/redaction.h"

#include <QRegularExpression>

namespace orvantis {

QString redactSensitive(const QString& text, const ServiceHosts& hosts) {
  QString redacted = text;
  // Links to the subscription or CDN host: the path is the subscription code.
  const QRegularExpression serviceLink(
      QStringLiteral("(https://(?:%1|%2))[^\\s\"'<>]*")
          .arg(QRegularExpression::escape(hosts.subscription), QRegularExpression::escape(hosts.cdn)),
      QRegularExpression::CaseInsensitiveOption);
  // The hosts come from the caller, so this pattern is built on each call while the others are
  // static. A link with nothing after the host gets the mark too.
  redacted.replace(serviceLink, QStringLiteral("\\1/<redacted>"));

  static const QRegularExpression bearer(QStringLiteral(R"((authorization\s*:\s*bearer\s+|bearer\s+)[^\s,;]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  redacted.replace(bearer, QStringLiteral("\\1<redacted>"));

  // Share links carry their credential before "@" (vless, trojan, ss, …) or,
  // for vmess, in the whole base64 body.
  static const QRegularExpression shareCredential(
      QStringLiteral(R"(\b(vless|trojan|ss|socks|socks5|hysteria2|hy2|tuic|anytls)://[^\s@/"'<>]+@)"),
      QRegularExpression::CaseInsensitiveOption);
  // The match ends at "@", so the server and port after it stay readable.
  redacted.replace(shareCredential, QStringLiteral("\\1://<redacted>@"));
  static const QRegularExpression vmessBody(QStringLiteral(R"(\bvmess://[^\s"'<>]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
  redacted.replace(vmessBody, QStringLiteral("vmess://<redacted>"));

  static const QRegularExpression sessionToken(QStringLiteral(R"(\b((?:access|refresh)_token=)[^\s;,&"']+)"),
                                               QRegularExpression::CaseInsensitiveOption);
  redacted.replace(sessionToken, QStringLiteral("\\1<redacted>"));
  static const QRegularExpression password(QStringLiteral(R"re(("password"\s*:\s*)"(?:[^"\\]|\\.)*")re"),
                                           QRegularExpression::CaseInsensitiveOption);
  // A backslash is consumed together with the character after it, so in a value like a\"b the
  // match runs on to the real closing quote and does not leave b behind.
  redacted.replace(password, QStringLiteral("\\1\"<redacted>\""));
  static const QRegularExpression sealedToken(QStringLiteral(R"((/sealed/)[A-Za-z0-9_.~%-]+)"));
  redacted.replace(sealedToken, QStringLiteral("\\1<redacted>"));

  static const QRegularExpression uuid(
      QStringLiteral(R"(\b[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\b)"),
      QRegularExpression::CaseInsensitiveOption);
  redacted.replace(uuid, QStringLiteral("<redacted>"));
  return redacted;
}

}  // namespace orvantis

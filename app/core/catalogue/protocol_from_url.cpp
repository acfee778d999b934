/*
 * Derives a protocol label from the part of a link before "://", by a table lookup with the
 * upper-cased scheme as the fallback.
 */
#include "app/core/catalogue/protocol_from_url.h"

#include <array>

namespace orvantis::catalogue {
namespace {

struct SchemeLabel {
  QStringView scheme;
  QStringView label;
};

// The lookup compares with a lower-cased scheme, so the schemes here must be in lower case.
constexpr std::array<SchemeLabel, 7> kSchemes{{
    {u"vless", u"VLESS"},
    {u"vmess", u"VMess"},
    {u"trojan", u"Trojan"},
    {u"ss", u"Shadowsocks"},
    {u"hysteria2", u"Hysteria2"},
    {u"hy2", u"Hysteria2"},
    {u"socks", u"SOCKS"},
}};

}  // namespace

QString protocolFromUrl(const QString& url) {
  const qsizetype end = url.indexOf(u"://");
  // Without "://" there is no scheme to speak of, only text.
  const QString scheme = end < 0 ? QString() : url.left(end).toLower();
  // Also reached for a link that begins with "://", where the scheme is empty.
  if (scheme.isEmpty()) return QStringLiteral("—");
  for (const SchemeLabel& entry : kSchemes) {
    if (scheme == entry.scheme) return entry.label.toString();
  }
  return scheme.toUpper();
}

}  // namespace orvantis::catalogue

/*
 * Decides whether a link may be fetched by looking only at its text: https, no user information,
 * and a host that is neither a localhost name nor a local address. localServiceHosts supplies the
 * exceptions, which servedLinkAllowed consults before its local checks.
 */
#include "app/core/security_boundaries/served_link.h"

#include <QHostAddress>
#include <QUrl>

#include "app/core/build_settings/build_settings.h"

namespace orvantis::security {
namespace {

bool localAddress(QHostAddress address) {
  bool mapped = false;
  const quint32 ipv4 = address.toIPv4Address(&mapped);
  if (mapped) address = QHostAddress(ipv4);
  // Qt counts the private ranges as global.
  static const char* const privateRanges[] = {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "100.64.0.0/10",
                                              "fc00::/7"};
  for (const char* range : privateRanges) {
    if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(range)))) return true;
  }
  return !address.isGlobal() || address.isMulticast() || address.isBroadcast();
}

QString hostName(const QString& authority) { return QUrl(QStringLiteral("https://") + authority).host().toLower(); }

}  // namespace

bool servedLinkAllowed(const QString& text, const QStringList& localServiceHosts) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QStringLiteral("https") || !url.userInfo().isEmpty()) return false;
  QString host = url.host().toLower();
  if (host.endsWith(u'.')) host.chop(1);  // the root's dot names the same host
  if (host.isEmpty()) return false;
  // Has to come before the local checks, or a dev service on loopback would be refused. The host
  // compared here is lower-case and carries no port.
  if (localServiceHosts.contains(host)) return true;
  if (host == QStringLiteral("localhost") || host.endsWith(QStringLiteral(".localhost"))) return false;
  // A host that is not an IP literal gives a null address and is allowed.
  const QHostAddress address(host);
  return address.isNull() || !localAddress(address);
}

QStringList localServiceHosts(const ServiceHosts& hosts, const QString& primaryHost) {
  if constexpr (!build_settings::kDevService) return {};
  QStringList names;
  for (const QString& authority : {hosts.subscription, hosts.cdn, hosts.siteDomain, primaryHost}) {
    const QString name = hostName(authority);
    if (!name.isEmpty() && !names.contains(name)) names.append(name);
  }
  return names;
}

}  // namespace orvantis::security

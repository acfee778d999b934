/*
 * Describes the network a report was measured on and packs the resolved operator into one string
 * for storage. encodeNetwork() and decodeNetwork() must agree on the separator and the order of
 * parts. The text from networkKind() is stored beside that string and compared by networkFits(),
 * so changing a kind's text makes stored descriptions stop fitting.
 */
#include "app/core/telemetry/telemetry_network.h"

#include <QNetworkInterface>
#include <QStringList>

#include "app/core/foundation/preferences_store.h"
#include "app/core/telemetry/telemetry_keys.h"
#include "app/core/vpn/network_medium.h"

namespace orvantis::telemetry {

QString encodeNetwork(const NetworkDescription& network) {
  return network.asn + QChar(0) + network.org + QChar(0) + network.country;
}

std::optional<NetworkDescription> decodeNetwork(const QString& text) {
  const QStringList parts = text.split(QChar(0));
  // An empty organisation or country is accepted, since split() keeps empty parts; a NUL inside a
  // part would give four parts and be turned down.
  if (text.isEmpty() || parts.size() != 3 || parts[0].isEmpty()) return std::nullopt;
  return NetworkDescription{parts[0], parts[1], parts[2]};
}

bool networkFits(const QString& storedKind, const QString& currentKind) {
  return !storedKind.isEmpty() && storedKind == currentKind;
}

QString networkKind() {
  switch (vpn::currentNetworkMedium()) {
    case vpn::NetworkMedium::none:
      return QStringLiteral("none");
    case vpn::NetworkMedium::ethernet:
      return QStringLiteral("ethernet");
    case vpn::NetworkMedium::wifi:
      return QStringLiteral("wifi");
    case vpn::NetworkMedium::mobile:
      return QStringLiteral("mobile");
    case vpn::NetworkMedium::bluetooth:
      return QStringLiteral("bluetooth");
    case vpn::NetworkMedium::other:
      return QStringLiteral("other");
    case vpn::NetworkMedium::unknown:
      break;
  }
  return QStringLiteral("неизвестно");
}

QString ipv6Reach() {
  bool link = false;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const QString name = interface.name().toLower() + interface.humanReadableName().toLower();
    // A tunnel's addresses would describe the tunnel and not the network under it. The match is by
    // substring over both names.
    if (name.contains(QLatin1String("tun")) || name.contains(QLatin1String("orvantis"))) continue;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() != QAbstractSocket::IPv6Protocol) continue;
      link = true;
      const QString text = address.toString().toLower();
      // fc and fd begin unique local addresses, which are not routed on the internet, so they
      // leave the answer at "link".
      if (!address.isLoopback() && !address.isLinkLocal() && !text.startsWith(QLatin1String("fc")) &&
          !text.startsWith(QLatin1String("fd"))) {
        return QStringLiteral("global");
      }
    }
  }
  return link ? QStringLiteral("link") : QStringLiteral("none");
}

bool clearNetworkDescription(PreferencesStore& preferences) {
  bool cleared = true;
  // remove() stands left of &&, so the remaining keys are still removed after one refusal.
  for (const QString& key : {kNetworkKey, kNetworkAtKey, kNetworkKindKey}) cleared = preferences.remove(key) && cleared;
  return cleared;
}

}  // namespace orvantis::telemetry

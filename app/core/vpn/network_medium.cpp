#include "app/core/vpn/network_medium.h"

#include <QNetworkInformation>

namespace orvantis::vpn {

NetworkMedium currentNetworkMedium() {
  using Feature = QNetworkInformation::Feature;
  using Medium = QNetworkInformation::TransportMedium;
  if (QNetworkInformation::instance() == nullptr &&
      !QNetworkInformation::loadBackendByFeatures(Feature::TransportMedium)) {
    return NetworkMedium::unknown;
  }
  const QNetworkInformation* information = QNetworkInformation::instance();
  if (information == nullptr || !information->supports(Feature::TransportMedium)) return NetworkMedium::unknown;
  if (information->reachability() == QNetworkInformation::Reachability::Disconnected) return NetworkMedium::none;
  switch (information->transportMedium()) {
    case Medium::Ethernet:
      return NetworkMedium::ethernet;
    case Medium::WiFi:
      return NetworkMedium::wifi;
    case Medium::Cellular:
      return NetworkMedium::mobile;
    case Medium::Bluetooth:
      return NetworkMedium::bluetooth;
    case Medium::Unknown:
      break;
  }
  return NetworkMedium::other;
}

bool networkIsWifiOrEthernet() {
  const NetworkMedium medium = currentNetworkMedium();
  return medium == NetworkMedium::ethernet || medium == NetworkMedium::wifi;
}

}  // namespace orvantis::vpn

/*
 * Asks Qt for the current transport medium and answers false wherever Qt cannot tell.
 */
#include "app/core/vpn/network_medium.h"

#include <QNetworkInformation>

namespace orvantis::vpn {

bool networkIsWifiOrEthernet() {
  using Feature = QNetworkInformation::Feature;
  // The instance is null until some backend is loaded, and it is shared by the whole process, so
  // loading is tried only then.
  if (QNetworkInformation::instance() == nullptr &&
      !QNetworkInformation::loadBackendByFeatures(Feature::TransportMedium)) {
    return false;
  }
  const QNetworkInformation* information = QNetworkInformation::instance();
  // A backend loaded elsewhere may have been chosen for other features, hence the second check.
  if (information == nullptr || !information->supports(Feature::TransportMedium)) return false;
  const auto medium = information->transportMedium();
  return medium == QNetworkInformation::TransportMedium::Ethernet ||
         medium == QNetworkInformation::TransportMedium::WiFi;
}

}  // namespace orvantis::vpn

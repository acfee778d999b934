#pragma once
// What decides where a connection's traffic goes besides the server: the
// sites and programs kept outside the tunnel, ad blocking and the kill switch. A connect
// keeps the inputs it started with, so a change made while it was still
// being made is applied once it is up.

#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace orvantis::vpn {

struct RoutingPolicy {
  QStringList bypassHosts;
  QStringList bypassApps;
  bool killSwitchOn = false;
  // The ad-blocking settings as stored.
  std::optional<QJsonValue> adBlock;

  friend bool operator==(const RoutingPolicy&, const RoutingPolicy&) = default;
};

}  // namespace orvantis::vpn

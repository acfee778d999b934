/*
 * Tells whether an address, or a host text holding one, lies outside the local scopes. Qt's own
 * classification comes first, then a subnet list settles the IPv4 cases, including those wrapped
 * in IPv6. No name is looked up.
 */
#include "app/core/probes/address_scope.h"

#include <utility>

namespace orvantis::probes {
namespace {

bool inAny(const QHostAddress& address, std::initializer_list<std::pair<const char*, int>> subnets) {
  for (const auto& [network, length] : subnets) {
    if (address.isInSubnet(QHostAddress(QString::fromLatin1(network)), length)) return true;
  }
  return false;
}

}  // namespace

bool isPublicAddress(const QHostAddress& address) {
  if (address.isNull() || address.isLoopback() || address.isMulticast() || address.isBroadcast() ||
      address.isLinkLocal() || address.isUniqueLocalUnicast() || address.isSiteLocal()) {
    return false;
  }
  bool mapped = false;
  const quint32 ipv4 = address.toIPv4Address(&mapped);
  if (mapped) {
    const QHostAddress plain(ipv4);
    return !inAny(plain, {{"0.0.0.0", 8}, {"10.0.0.0", 8}, {"100.64.0.0", 10}, {"127.0.0.0", 8},
                          {"169.254.0.0", 16}, {"172.16.0.0", 12}, {"192.168.0.0", 16}});
  }
  // Reached by addresses with no IPv4 form; the unspecified address :: is not public either.
  return address != QHostAddress(QHostAddress::AnyIPv6);
}

bool namesLocalNetwork(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
      host.endsWith(QStringLiteral(".localhost"), Qt::CaseInsensitive)) {
    return true;
  }
  QString bare = host;
  // An IPv6 host may come in URL brackets, which QHostAddress does not parse: "[::1]" has to
  // become "::1" to be recognised as loopback.
  if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) bare = bare.mid(1, bare.size() - 2);
  const QHostAddress address(bare);
  // Text that is no address parses to null and gives false.
  return !address.isNull() && !isPublicAddress(address);
}

}  // namespace orvantis::probes

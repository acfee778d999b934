#pragma once
// The datagram side of a SOCKS5 UDP ASSOCIATE (RFC 1928): where the relay
// listens, and the header every datagram to and from it carries.

#include <QByteArray>
#include <QHostAddress>

#include <optional>

namespace orvantis::probes {

struct RelayEndpoint {
  QHostAddress address;
  quint16 port = 0;
  bool operator==(const RelayEndpoint&) const = default;
};

// The 10-byte ASSOCIATE reply (IPv4 form): none unless version 5 and code 0.
// Address 0.0.0.0 means 127.0.0.1; port 0 means the SOCKS port itself.
std::optional<RelayEndpoint> relayFromAssociateReply(const QByteArray& reply, quint16 socksPort);

// 0, 0, 0, 1, the IPv4 target, its port, then the payload.
QByteArray wrapForRelay(const QHostAddress& target, quint16 port, const QByteArray& payload);

// The payload after the relay header (IPv4, domain or IPv6 form); none when
// the reserved bytes are not zero, the type is unknown or nothing follows the header.
std::optional<QByteArray> unwrapFromRelay(const QByteArray& datagram);

}  // namespace orvantis::probes

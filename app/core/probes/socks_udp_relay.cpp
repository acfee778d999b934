/*
 * Converts between plain UDP payloads and the datagrams a SOCKS5 relay carries, and reads the
 * relay's endpoint from the associate reply.
 */
#include "app/core/probes/socks_udp_relay.h"

#include <QtEndian>

namespace orvantis::probes {
namespace {

quint8 byteAt(const QByteArray& bytes, int index) { return static_cast<quint8>(bytes[index]); }

}  // namespace

std::optional<RelayEndpoint> relayFromAssociateReply(const QByteArray& reply, quint16 socksPort) {
  if (reply.size() < 10 || byteAt(reply, 0) != 5 || byteAt(reply, 1) != 0) return std::nullopt;
  const quint32 ipv4 = qFromBigEndian<quint32>(reply.constData() + 4);
  const quint16 port = qFromBigEndian<quint16>(reply.constData() + 8);
  // A zero address or port names no usable endpoint, so loopback or the SOCKS port stands in for
  // it.
  return RelayEndpoint{ipv4 == 0 ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(ipv4),
                       port == 0 ? socksPort : port};
}

QByteArray wrapForRelay(const QHostAddress& target, quint16 port, const QByteArray& payload) {
  QByteArray datagram(10, '\0');
  // Address type IPv4; the reserved bytes and the fragment number before it stay zero.
  datagram[3] = 1;
  qToBigEndian<quint32>(target.toIPv4Address(), datagram.data() + 4);
  qToBigEndian<quint16>(port, datagram.data() + 8);
  return datagram + payload;
}

std::optional<QByteArray> unwrapFromRelay(const QByteArray& datagram) {
  if (datagram.size() < 4 || byteAt(datagram, 0) != 0 || byteAt(datagram, 1) != 0 || byteAt(datagram, 2) != 0) {
    return std::nullopt;
  }
  int header = 0;
  switch (byteAt(datagram, 3)) {
    case 1:
      header = 10;
      break;
    case 3:
      if (datagram.size() < 5) return std::nullopt;
      // Four fixed bytes, a length byte, the name and a two-byte port: an 11-byte name gives 18.
      header = 7 + byteAt(datagram, 4);
      break;
    case 4:
      header = 22;
      break;
    default:
      return std::nullopt;
  }
  // A datagram that ends with its header has no payload and is refused.
  if (datagram.size() <= header) return std::nullopt;
  return datagram.mid(header);
}

}  // namespace orvantis::probes

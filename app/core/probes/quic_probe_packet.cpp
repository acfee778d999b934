/*
 * Builds the padded QUIC probe datagram and extracts the destination id from a Version Negotiation
 * answer, which echoes the source id the probe carried.
 */
#include "app/core/probes/quic_probe_packet.h"

namespace orvantis::probes {

QByteArray quicVersionProbe(const QByteArray& destinationId, const QByteArray& sourceId) {
  QByteArray packet;
  packet.reserve(kQuicProbeSize);
  packet.append(char(0xC3));
  packet.append(4, char(0x0A));
  packet.append(char(destinationId.size())).append(destinationId);
  packet.append(char(sourceId.size())).append(sourceId);
  // Two 8-byte ids make a header of 1 + 4 + 9 + 9 = 23 bytes, so 1177 zero bytes follow.
  if (packet.size() < kQuicProbeSize) packet.append(kQuicProbeSize - packet.size(), '\0');
  return packet;
}

std::optional<QByteArray> versionNegotiationId(const QByteArray& packet) {
  if (packet.size() <= 6) return std::nullopt;
  if ((static_cast<unsigned char>(packet[0]) & 0x80) == 0) return std::nullopt;
  if (packet[1] != 0 || packet[2] != 0 || packet[3] != 0 || packet[4] != 0) return std::nullopt;
  const int length = static_cast<unsigned char>(packet[5]);
  if (length == 0 || packet.size() < 6 + length) return std::nullopt;
  return packet.mid(6, length);
}

}  // namespace orvantis::probes

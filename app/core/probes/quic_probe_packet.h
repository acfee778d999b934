#pragma once
// The UDP probe packet: a QUIC long header with a reserved version, which a
// QUIC server answers with a Version Negotiation packet echoing our ids.

#include <QByteArray>

#include <optional>

namespace orvantis::probes {

inline constexpr int kQuicProbeSize = 1200;
inline constexpr int kConnectionIdSize = 8;

// 0xC3, version 0x0A0A0A0A, the destination id, the source id (each with its
// length byte), zero bytes up to kQuicProbeSize.
QByteArray quicVersionProbe(const QByteArray& destinationId, const QByteArray& sourceId);

// The destination id of a Version Negotiation packet (top bit set, version 0,
// a non-empty id that fits); none for anything else.
std::optional<QByteArray> versionNegotiationId(const QByteArray& packet);

}  // namespace orvantis::probes

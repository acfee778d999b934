// The bytes of the UDP flow probe: the QUIC probe, the answer it waits for,
// the SOCKS5 relay header and the relay's address, and the burst's figures.

#include <gtest/gtest.h>

#include "app/core/probes/flow_probe.h"
#include "app/core/probes/quic_probe_packet.h"
#include "app/core/probes/socks_udp_relay.h"

namespace orvantis::probes {
namespace {

// Packets are written out byte by byte and compared with what the builders produce, or fed to the
// parsers to see what they extract. The parsers return an empty optional for input they refuse, so
// accepted and refused packets share one table per parser. The tests open no sockets. The last
// test checks the arithmetic on a finished burst in the same table style.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray result;
  // The list holds ints so that values such as 0xC3 need no cast at the call; with a signed char
  // they would be narrowing errors inside braces. The cast here keeps the low byte.
  for (int v : values) result.append(char(v));
  return result;
}

TEST(QuicVersionProbe, ReservedVersionBothIdsAndPaddedTo1200) {
  const QByteArray destination = bytes({1, 2, 3, 4, 5, 6, 7, 8});
  const QByteArray source = bytes({9, 10, 11, 12, 13, 14, 15, 16});
  const QByteArray packet = quicVersionProbe(destination, source);
  // Stops the test on a wrong size, because the checks below index into the packet.
  ASSERT_EQ(packet.size(), kQuicProbeSize);
  // One flags byte, four version bytes and the destination id's length fill offsets 0 to 5. The
  // ids then sit at 6 to 13 and 15 to 22, with the source length at 14 and padding from 23.
  EXPECT_EQ(packet.left(6), bytes({0xC3, 0x0A, 0x0A, 0x0A, 0x0A, 8}));
  EXPECT_EQ(packet.mid(6, 8), destination);
  EXPECT_EQ(packet[14], char(8));
  EXPECT_EQ(packet.mid(15, 8), source);
  EXPECT_EQ(packet.mid(23), QByteArray(kQuicProbeSize - 23, '\0'));
}

TEST(VersionNegotiationId, OnlyVersionZeroLongHeadersWithACompleteId) {
  const QByteArray id = bytes({0xAB, 0xCD, 0xEF, 1, 2, 3, 4, 5});
  const QByteArray answer = bytes({0x80, 0, 0, 0, 0, 8}) + id + bytes({8}) + QByteArray(8, 'x');
  struct Case {
    const char* name;
    QByteArray packet;
    std::optional<QByteArray> expected;
  };
  // The id's length byte must be backed by that many bytes: 8 announced with 7 present is refused,
  // and so is a length of 0. The second case ends right after the id, so the rest of the answer is
  // not required. The echoed probe is refused because its version is 0x0A0A0A0A, not zero.
  const Case cases[] = {
      {"a version negotiation answer", answer, id},
      {"any flags with the top bit", bytes({0xFF, 0, 0, 0, 0, 8}) + id, id},
      {"short header", bytes({0x40, 0, 0, 0, 0, 8}) + id, std::nullopt},
      {"non-zero version", bytes({0x80, 0, 0, 0, 1, 8}) + id, std::nullopt},
      {"our own probe echoed", quicVersionProbe(id, id), std::nullopt},
      {"empty id", bytes({0x80, 0, 0, 0, 0, 0, 1}), std::nullopt},
      {"id cut short", bytes({0x80, 0, 0, 0, 0, 8}) + id.left(7), std::nullopt},
      {"six bytes only", bytes({0x80, 0, 0, 0, 0, 8}), std::nullopt},
      {"nothing", QByteArray(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(versionNegotiationId(c.packet), c.expected) << c.name;
}

TEST(AssociateReply, RelayAddressWithTheWildcardsResolved) {
  struct Case {
    QByteArray reply;
    std::optional<RelayEndpoint> expected;
  };
  const QHostAddress local(QHostAddress::LocalHost);
  const Case cases[] = {
      {bytes({5, 0, 0, 1, 127, 0, 0, 2, 0x2A, 0x2B}), RelayEndpoint{QHostAddress("127.0.0.2"), 10795}},
      {bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0}), RelayEndpoint{local, 10807}},
      {bytes({5, 0, 0, 1, 0, 0, 0, 0, 0x30, 0x39}), RelayEndpoint{local, 12345}},
      {bytes({5, 1, 0, 1, 127, 0, 0, 1, 0x2A, 0x2B}), std::nullopt},
      {bytes({4, 0, 0, 1, 127, 0, 0, 1, 0x2A, 0x2B}), std::nullopt},
      {bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x2A}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(relayFromAssociateReply(c.reply, 10807), c.expected) << c.reply.toHex().data();
}

TEST(RelayHeader, WrapsForIpv4AndUnwrapsEveryAddressForm) {
  const QByteArray wrapped = wrapForRelay(QHostAddress("1.1.1.1"), 443, "hi");
  // Three zero bytes, address type 1, four address bytes, then the port: 443 is 1 * 256 + 187.
  EXPECT_EQ(wrapped, bytes({0, 0, 0, 1, 1, 1, 1, 1, 1, 187, 'h', 'i'}));

  struct Case {
    const char* name;
    QByteArray datagram;
    std::optional<QByteArray> expected;
  };
  // Where the payload starts depends on the address type: offset 10 for IPv4 (4 + 4 + 2), 22 for
  // IPv6 (4 + 16 + 2), and for a domain 4 + 1 + its length + 2, here also 10. A datagram that ends
  // with its header has no payload and is refused.
  const Case cases[] = {
      {"IPv4", wrapped, QByteArray("hi")},
      {"domain", bytes({0, 0, 0, 3, 3, 'a', '.', 'b', 1, 187, 'x'}), QByteArray("x")},
      {"IPv6", bytes({0, 0, 0, 4}) + QByteArray(16, '\0') + bytes({1, 187, 'y'}), QByteArray("y")},
      {"header only", bytes({0, 0, 0, 1, 1, 1, 1, 1, 1, 187}), std::nullopt},
      {"shorter than its header", bytes({0, 0, 0, 1, 1, 1}), std::nullopt},
      {"domain cut inside its name", bytes({0, 0, 0, 3, 9, 'a'}), std::nullopt},
      {"fragment number set", bytes({0, 0, 1, 1, 1, 1, 1, 1, 1, 187, 'z'}), std::nullopt},
      {"reserved bytes set", bytes({1, 0, 0, 1, 1, 1, 1, 1, 1, 187, 'z'}), std::nullopt},
      {"unknown address type", bytes({0, 0, 0, 2, 1, 1, 1, 1, 1, 187, 'z'}), std::nullopt},
      {"empty", QByteArray(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(unwrapFromRelay(c.datagram), c.expected) << c.name;
}

TEST(FlowSample, UpperMiddleAndWorst) {
  struct Case {
    std::vector<int> times;
    int lost;
    std::optional<int> median;
    std::optional<int> worst;
    bool empty;
  };
  // The median is the element at size / 2 after sorting: 10, 20, 30, 40 gives 30, and 10, 30 gives
  // 30. Losses enter neither figure, yet ten losses without a single time still make the sample
  // non-empty.
  const Case cases[] = {
      {{}, 0, std::nullopt, std::nullopt, true},
      {{}, 10, std::nullopt, std::nullopt, false},
      {{40}, 9, 40, 40, false},
      {{30, 10}, 0, 30, 30, false},
      {{50, 10, 30}, 0, 30, 50, false},
      {{40, 10, 30, 20}, 6, 30, 40, false},
  };
  for (const Case& c : cases) {
    const FlowSample sample{c.times, c.lost};
    EXPECT_EQ(sample.median(), c.median);
    EXPECT_EQ(sample.worst(), c.worst);
    EXPECT_EQ(sample.empty(), c.empty);
  }
}

}  // namespace
}  // namespace orvantis::probes

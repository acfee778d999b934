#include "tests/app/core/probes/quic_responder.h"

#include <QNetworkDatagram>

namespace orvantis::probes::testing {

QuicResponder::QuicResponder(int copies) : copies_(copies) {
  socket_.bind(QHostAddress::LocalHost, 0);
  connect(&socket_, &QUdpSocket::readyRead, this, &QuicResponder::onDatagrams);
}

void QuicResponder::onDatagrams() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket_.receiveDatagram();
    const QByteArray probe = datagram.data();
    ++received_;
    // Long header: flags, version (4), destination id length and id, source id length and id.
    if (probe.size() < 7) continue;
    const int destinationLength = static_cast<unsigned char>(probe[5]);
    if (probe.size() < 7 + destinationLength) continue;
    const QByteArray destination = probe.mid(6, destinationLength);
    const int sourceLength = static_cast<unsigned char>(probe[6 + destinationLength]);
    const QByteArray source = probe.mid(7 + destinationLength, sourceLength);
    // The answer's destination is the probe's source, and the other way round.
    QByteArray answer;
    answer.append(char(0x80)).append(4, '\0');
    answer.append(char(source.size())).append(source).append(char(destination.size())).append(destination);
    answer.append("\x00\x00\x00\x01", 4);
    for (int i = 0; i < copies_; ++i) socket_.writeDatagram(answer, datagram.senderAddress(), datagram.senderPort());
  }
}

}  // namespace orvantis::probes::testing

/*
 * Performs one GET over a bare TLS socket and keeps the answer undecoded, so chunk framing and a
 * wrong length stay visible to the caller. rawGet() connects, writes the request and gathers bytes
 * until one of its three ends is met, then splits them at the first blank line. RawAnswer's
 * methods parse the stored head anew on each call.
 */
#include "tests/tools/devservice/raw_tls_reader.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace orvantis::testing {
namespace {

constexpr int kConnectTimeoutMs = 10000;

QList<QByteArray> headerLines(const QByteArray& head) { return head.split('\n'); }

}  // namespace

int RawAnswer::status() const {
  const QList<QByteArray> statusLine = headerLines(head).value(0).split(' ');
  // Without a head the split gives one empty string, so the status is 0, as it is for a code that
  // is not a number.
  return statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
}

std::optional<QByteArray> RawAnswer::header(const QByteArray& name) const {
  const QList<QByteArray> lines = headerLines(head);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0 && lines[i].left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
      return lines[i].mid(colon + 1).trimmed();
    }
  }
  return std::nullopt;
}

RawAnswer rawGet(const std::string& caPath, const std::string& authority, const std::string& path, qint64 enough,
                 std::chrono::milliseconds quiet) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(caPath)));
  QSslSocket socket;
  socket.setSslConfiguration(tls);
  const std::size_t colon = authority.rfind(':');
  socket.connectToHostEncrypted(QString::fromStdString(authority.substr(0, colon)),
                                static_cast<quint16>(std::stoi(authority.substr(colon + 1))));
  RawAnswer answer;
  if (!socket.waitForEncrypted(kConnectTimeoutMs)) return answer;
  socket.write(
      QByteArray::fromStdString("GET " + path + " HTTP/1.1\r\nHost: " + authority + "\r\nConnection: close\r\n\r\n"));

  QByteArray received;
  qsizetype headEnd = -1;
  // The 4 is the length of the blank-line separator: with headEnd at 100 and 150 bytes received,
  // 46 belong to the body.
  const auto bodyBytes = [&] { return headEnd < 0 ? 0 : received.size() - headEnd - 4; };
  for (;;) {
    received += socket.readAll();
    if (headEnd < 0) headEnd = received.indexOf("\r\n\r\n");
    if (bodyBytes() >= enough) {
      answer.end = RawAnswer::End::enough;
      break;
    }
    // Leaves end at its default, closed, which a failed handshake also returns, there with an
    // empty head.
    if (socket.state() != QAbstractSocket::ConnectedState) break;
    // False also when the server closed; the next round reads what is left.
    if (!socket.waitForReadyRead(static_cast<int>(quiet.count())) && socket.bytesAvailable() == 0 &&
        socket.state() == QAbstractSocket::ConnectedState) {
      answer.end = RawAnswer::End::silent;
      break;
    }
  }
  socket.abort();
  if (headEnd >= 0) {
    answer.head = received.left(headEnd).replace("\r\n", "\n");
    answer.body = received.mid(headEnd + 4);
  }
  return answer;
}

}  // namespace orvantis::testing

/*
 * Collects each connection's bytes until the request headers end, asks the callback for an answer
 * by path, then writes it and closes. Everything runs in socket signals, so the test's thread must
 * keep its event loop turning.
 */
#include "tests/app/core/probes/check_endpoint.h"

#include <QTcpSocket>

namespace orvantis::probes::testing {

CheckEndpoint::CheckEndpoint(std::function<CheckAnswer(const QByteArray& path)> answerFor)
    : answerFor_(answerFor ? std::move(answerFor) : [](const QByteArray&) { return CheckAnswer{}; }) {
  connect(&server_, &QTcpServer::newConnection, this, &CheckEndpoint::onConnection);
  // Port 0 lets the system pick a free port, which `url()` then reads back.
  server_.listen(QHostAddress::LocalHost, 0);
}

QUrl CheckEndpoint::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void CheckEndpoint::onConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the lambda, so partial reads of one connection add up across signals.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
      request->append(socket->readAll());
      if (!request->contains("\r\n\r\n")) return;
      // Counted before the silent check, so tests can wait for requests that get no reply.
      ++requests_;
      // "GET <target> HTTP/1.1": through a proxy the target is a full URL.
      const QByteArray target = request->split(' ').value(1);
      const CheckAnswer answer = answerFor_(QUrl(QString::fromLatin1(target)).path().toLatin1());
      request->clear();
      // The socket stays open, leaving the client to run into its own time limit.
      if (answer.silent) return;
      QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Check\r\n";
      // HTTP forbids Content-Length on a 204.
      if (answer.status != 204) reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
      reply += "Connection: close\r\n\r\n" + answer.body;
      socket->write(reply);
      // Closes only after the pending reply has been written.
      socket->disconnectFromHost();
    });
  }
}

}  // namespace orvantis::probes::testing

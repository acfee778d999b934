#include "app/main/single_instance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/text_digest.h"

namespace orvantis::shell {
namespace {

// Every wait of the hand-over is short: the running program answers from
// its event loop, and a program that does not answer must not keep a
// second start waiting for long.
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
// Far more than any command line holds.
constexpr qint64 kMaxMessage = 64 * 1024;
// What a Unix socket address holds, less its terminating zero.
constexpr qsizetype kMaxSocketPath = 107;

QByteArray encode(const QStringList& arguments) {
  return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

enum class HandOver { taken, unanswered, nobodyListens };

HandOver handOver(const QString& socketName, const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(socketName);
  if (!socket.waitForConnected(kConnectMs)) return HandOver::nobodyListens;
  socket.write(encode(arguments));
  if (!socket.waitForBytesWritten(kAnswerMs)) return HandOver::unanswered;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerMs)) return HandOver::unanswered;
  }
  return socket.readLine().trimmed() == "ok" ? HandOver::taken : HandOver::unanswered;
}

}  // namespace

QString SingleInstance::socketNameForThisUser() {
  // The home folder tells users apart on every system, and its digest keeps
  // the name short and free of path characters.
  const QString name = QStringLiteral("orvantis-") + textDigest(QDir::homePath()).left(16);
  // On Unix the name becomes a socket file in the temporary folder, and a
  // socket's path may not pass 107 bytes: a deep TMPDIR moves it to /tmp.
  if (QDir::separator() == QLatin1Char('/') && QDir(QDir::tempPath()).filePath(name).toUtf8().size() > kMaxSocketPath) {
    return QStringLiteral("/tmp/") + name;
  }
  return name;
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& socketName, const QStringList& arguments) {
  switch (handOver(socketName, arguments)) {
    case HandOver::taken:
      return nullptr;
    case HandOver::unanswered:
      // A program runs but is busy: still never a second one beside it.
      debugLine(QStringLiteral("single instance: the running program did not answer"));
      return nullptr;
    case HandOver::nobodyListens:
      break;
  }
  auto server = std::make_unique<QLocalServer>();
  // Only this user may hand anything over.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(socketName)) {
    // Nobody answered on it: a socket a crashed run left behind.
    QLocalServer::removeServer(socketName);
    if (!server->listen(socketName)) {
      debugLine(QStringLiteral("single instance: cannot listen: ") + server->errorString());
    }
  }
  return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(server)));
}

SingleInstance::SingleInstance(std::unique_ptr<QLocalServer> server) : server_(std::move(server)) {
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::receive);
}

void SingleInstance::receive() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() > kMaxMessage) {
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) return;
      const QJsonDocument message = QJsonDocument::fromJson(socket->readLine());
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      if (!message.isArray()) return;
      QStringList arguments;
      for (const QJsonValue& value : message.array()) arguments.append(value.toString());
      emit handedOver(arguments);
    });
  }
}

}  // namespace orvantis::shell

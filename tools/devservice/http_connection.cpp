/*
 * Turns bytes from a TLS socket into requests, and the dispatcher's outcomes back into bytes.
 * readyRead feeds the parser, serveNext takes one request off it, and deliver picks a plain or a
 * shaped answer. A plain answer on a connection that stays open ends by calling serveNext again,
 * so requests already buffered are answered in order. While busy_ is set, bytes still reach the
 * parser but no request is taken from it.
 */
#include "tools/devservice/http_connection.h"

#include <sys/socket.h>

#include <QTimer>
#include <map>

#include "tools/devservice/body_writer.h"

namespace orvantis::devservice {
namespace {

const char* reasonPhrase(int status) {
  static const std::map<int, const char*> phrases = {
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"}, {301, "Moved Permanently"},
      {302, "Found"}, {303, "See Other"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
      {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"},
      {405, "Method Not Allowed"}, {409, "Conflict"}, {413, "Content Too Large"},
      {422, "Unprocessable Content"}, {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"}};
  const auto found = phrases.find(status);
  // An unlisted status still gets a phrase: 418 is written as "HTTP/1.1 418 Status".
  return found == phrases.end() ? "Status" : found->second;
}

bool wantsClose(const HttpRequest& request) {
  const std::string connection = request.header("connection").value_or("");
  return connection == "close" || connection == "Close";
}

}  // namespace

QByteArray serializeHead(const HttpResponse& response, std::optional<std::int64_t> contentLength, bool closeAfter) {
  QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) {
    bytes += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
  }
  if (contentLength) bytes += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
  bytes += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  return bytes;
}

QByteArray serializeResponse(const HttpResponse& response, bool closeAfter) {
  // No body and no length on 204 and 304 answers.
  if (response.status == 204 || response.status == 304) return serializeHead(response, std::nullopt, closeAfter);
  return serializeHead(response, static_cast<std::int64_t>(response.body.size()), closeAfter) +
         QByteArray::fromStdString(response.body);
}

HttpConnection::HttpConnection(QSslSocket* socket, Dispatch dispatch, QObject* parent)
    : QObject(parent), socket_(socket), dispatch_(std::move(dispatch)) {
  socket_->setParent(this);
  connect(socket_, &QSslSocket::readyRead, this, [this] { readAvailable(); });
  connect(socket_, &QSslSocket::disconnected, this, [this] { deleteLater(); });
  // Bytes that arrived before readyRead was connected raise no new signal, so they are read now;
  // the dispatcher may thus run inside this constructor.
  readAvailable();
}

void HttpConnection::readAvailable() {
  parser_.feed(socket_->readAll().toStdString());
  serveNext();
}

void HttpConnection::serveNext() {
  if (busy_) return;
  if (auto request = parser_.next()) {
    request->peerIsLoopback = socket_->peerAddress().isLoopback();
    const Outcome outcome = dispatch_(*request);
    const bool closeAfter = wantsClose(*request);
    switch (outcome.kind) {
      case Outcome::Kind::stall:
        busy_ = true;  // silent until the client gives up
        return;
      case Outcome::Kind::reset:
        resetConnection();
        return;
      case Outcome::Kind::respond:
        if (outcome.delayMs > 0) {
          busy_ = true;
          // The outcome is copied into the callback because the local one is gone by then. With
          // `this` as context, the callback is dropped if the connection is deleted first.
          QTimer::singleShot(outcome.delayMs, this, [this, outcome, closeAfter] {
            busy_ = false;
            deliver(outcome, closeAfter);
          });
        } else {
          deliver(outcome, closeAfter);
        }
        return;
    }
  }
  if (const auto status = parser_.error()) send(HttpResponse{*status, {}, {}}, true);
}

// `closeAfter` counts for plain answers only; a shaped one announces and ends in a close either
// way.
void HttpConnection::deliver(const Outcome& outcome, bool closeAfter) {
  if (outcome.shape.shapes()) {
    sendShaped(outcome.response, outcome.shape);
  } else {
    send(outcome.response, closeAfter);
  }
}

void HttpConnection::send(const HttpResponse& response, bool closeAfter) {
  socket_->write(serializeResponse(response, closeAfter));
  if (closeAfter || parser_.error()) {
    socket_->disconnectFromHost();
    return;
  }
  // The next request may already be buffered, and readyRead will not announce those bytes again.
  serveNext();
}

void HttpConnection::sendShaped(const HttpResponse& response, const BodyShape& shape) {
  // Nothing more is read: a client cannot tell where a shaped body ends.
  busy_ = true;
  // A 100-byte body with 20 extra bytes announces 120 unless announcedLength replaces that;
  // omitLength and endless send no length at all, whatever announcedLength says.
  const auto trueLength = static_cast<std::int64_t>(response.body.size()) + shape.extraBytes;
  const std::optional<std::int64_t> announced =
      shape.omitLength || shape.endless ? std::nullopt : std::optional(shape.announcedLength.value_or(trueLength));
  socket_->write(serializeHead(response, announced, true));
  new BodyWriter(
      socket_, response.body, shape, [this] { socket_->disconnectFromHost(); }, this);
}

void HttpConnection::resetConnection() {
  // A zero linger time makes the close send RST instead of FIN.
  const linger abortive{1, 0};
  ::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  // The linger option must be set before this, while the descriptor is still open. Deletion is
  // deferred because serveNext is still running on this object.
  socket_->abort();
  deleteLater();
}

}  // namespace orvantis::devservice

#pragma once
// One client connection: reads requests one at a time, hands each to the
// dispatcher and carries out its outcome (answer, late answer, silence or a
// TCP reset). Keeps the connection open between requests unless asked not to
// or the answer's body is shaped by a fault.

#include <QObject>
#include <QSslSocket>
#include <cstdint>
#include <functional>
#include <optional>

#include "tools/devservice/http_request_parser.h"
#include "tools/devservice/service_dispatcher.h"

namespace orvantis::devservice {

class HttpConnection : public QObject {
 public:
  using Dispatch = std::function<Outcome(const HttpRequest&)>;

  // Takes ownership of the socket; deletes itself when the peer is gone.
  HttpConnection(QSslSocket* socket, Dispatch dispatch, QObject* parent);

 private:
  void readAvailable();
  void serveNext();
  void deliver(const Outcome& outcome, bool closeAfter);
  void send(const HttpResponse& response, bool closeAfter);
  void sendShaped(const HttpResponse& response, const BodyShape& shape);
  void resetConnection();

  QSslSocket* socket_;
  Dispatch dispatch_;
  HttpRequestParser parser_;
  bool busy_ = false;  // a request is being answered (late or shaped) or is stalled
};

// The status line and headers, with Content-Length when one is given.
QByteArray serializeHead(const HttpResponse& response, std::optional<std::int64_t> contentLength, bool closeAfter);

// The bytes of an answer, status line to body.
QByteArray serializeResponse(const HttpResponse& response, bool closeAfter);

}  // namespace orvantis::devservice

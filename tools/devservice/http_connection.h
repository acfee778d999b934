#pragma once
// One client connection: reads requests one at a time, hands each to the
// dispatcher and carries out its outcome (answer, late answer, silence or a
// TCP reset). Keeps the connection open between requests unless asked not to.

#include <QObject>
#include <QSslSocket>
#include <functional>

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
  void send(const HttpResponse& response, bool closeAfter);
  void resetConnection();

  QSslSocket* socket_;
  Dispatch dispatch_;
  HttpRequestParser parser_;
  bool busy_ = false;  // a request is being answered (late) or is stalled
};

// The bytes of an answer, status line to body.
QByteArray serializeResponse(const HttpResponse& response, bool closeAfter);

}  // namespace orvantis::devservice

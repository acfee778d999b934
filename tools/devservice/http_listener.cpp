/*
 * Accepts TLS connections for one host role and gives each socket a connection object that answers
 * through the shared dispatcher.
 */
#include "tools/devservice/http_listener.h"

#include "tools/devservice/http_connection.h"

namespace orvantis::devservice {

HttpListener::HttpListener(HostRole role, const QSslConfiguration& tls, ServiceDispatcher& dispatcher)
    : role_(role), dispatcher_(dispatcher) {
  server_.setSslConfiguration(tls);
  QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
      // The handler captures this, so the listener must stay in place while connections use it.
      new HttpConnection(
          socket, [this](const HttpRequest& request) { return dispatcher_.handle(request, role_); }, &server_);
    }
  });
}

bool HttpListener::listen(const QHostAddress& address, quint16 port) {
  if (!server_.listen(address, port)) return false;
  address_ = address;
  // Read back because a requested port 0 becomes a real one, which setRefused() later reopens.
  port_ = server_.serverPort();
  return true;
}

void HttpListener::setRefused(bool refused) {
  if (refused && server_.isListening()) server_.close();
  if (!refused && !server_.isListening()) server_.listen(address_, port_);
}

}  // namespace orvantis::devservice

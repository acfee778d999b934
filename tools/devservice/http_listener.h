#pragma once
// One host of the service: a TLS listener on a loopback address whose
// connections go to the dispatcher under that host's role. A refused host
// stops listening and takes the same port again when allowed.

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <memory>

#include "tools/devservice/host_role.h"
#include "tools/devservice/service_dispatcher.h"

namespace orvantis::devservice {

class HttpListener {
 public:
  HttpListener(HostRole role, const QSslConfiguration& tls, ServiceDispatcher& dispatcher);

  // Port 0 picks a free one; port() then tells which.
  bool listen(const QHostAddress& address, quint16 port);
  quint16 port() const { return port_; }
  QString errorText() const { return server_.errorString(); }

  void setRefused(bool refused);

 private:
  HostRole role_;
  ServiceDispatcher& dispatcher_;
  QSslServer server_;
  QHostAddress address_;
  quint16 port_ = 0;
};

}  // namespace orvantis::devservice

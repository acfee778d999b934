#pragma once
// The network layers to one server, each timed: name look-up, TCP connect,
// TLS handshake (and whether the certificate is trusted), HTTPS request.

#include <QString>

#include <QCoroTask>

#include <vector>

#include "app/core/probes/measurement.h"

namespace orvantis::probes {

// One measurement per layer for `node`/`protocol`: "dns", "tcp", "tls",
// "tls-trust", "http", ending at the first that fails. An untrusted
// certificate is accepted for the later layers and reported as "tls-trust"
// not ok ("untrusted"). Every layer is limited to 8 seconds. Never throws.
// The HTTPS request carries no cookies or credentials. With `publicOnly`
// only public addresses of the host are reached; a host that resolves to
// none ends at "dns" with the error "private".
QCoro::Task<std::vector<Measurement>> probeReach(QString host, QString node, QString protocol, quint16 port = 443,
                                                 bool publicOnly = false);

}  // namespace orvantis::probes

#pragma once
// How the application's own requests (service API, subscriptions, the
// tunnel check, measurements) reach the network: one trust for every client,
// and never through the system proxy this program points at its core.

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>

namespace orvantis::network {

// The build's extra CA certificate file: the local service's CA in builds
// made for it, empty in release builds.
QString buildExtraCaFile();

// The system's CAs plus `extraCaFile` when it is not empty.
QSslConfiguration tlsTrusting(const QString& extraCaFile);

// What the build trusts: `tlsTrusting(buildExtraCaFile())`.
QSslConfiguration buildTls();

// The system proxy may be the one this program set, pointing at its own
// core (or at a dead port after a crash): own requests go direct.
void bypassSystemProxy(QNetworkAccessManager& client);

}  // namespace orvantis::network

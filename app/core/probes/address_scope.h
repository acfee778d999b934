#pragma once
// Which addresses a measurement may reach: a subscription is outside input,
// and a server address naming this computer or its local network would turn
// a measurement into a probe of the person's own network.

#include <QHostAddress>
#include <QString>

namespace orvantis::probes {

// Not loopback, private (RFC 1918, shared 100.64/10, unique local), link
// local, unspecified, multicast or broadcast.
bool isPublicAddress(const QHostAddress& address);

// A host text that is an address outside the public ones, or "localhost".
bool namesLocalNetwork(const QString& host);

}  // namespace orvantis::probes

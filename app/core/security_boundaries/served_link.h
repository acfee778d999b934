#pragma once
// Links the service hands out (an account's subscription, a group's profile)
// are fetched as given: any https host, port, path or query the service
// chose, since a group's profile may live on another host than personal
// subscriptions. What they may never name is this machine or its network:
// a loopback, private, link-local or otherwise non-global address, or a
// localhost name. Names are not resolved here.

#include <QString>
#include <QStringList>

#include "app/core/foundation/service_hosts.h"

namespace orvantis::security {

// `localServiceHosts`: host names trusted although local (see below).
bool servedLinkAllowed(const QString& text, const QStringList& localServiceHosts);

// The host names (without ports) of `hosts` and `primaryHost` in a dev build,
// whose service is tools/devservice on loopback and spreads its hosts over
// ports of the same addresses; none in a release build, which trusts no
// local address whatever the settings say.
QStringList localServiceHosts(const ServiceHosts& hosts, const QString& primaryHost);

}  // namespace orvantis::security

#pragma once
// The service's own hosts, as the build settings give them: a host name, or
// host:port where the build says so (the dev build's loopback service).

#include <QString>

namespace orvantis {

struct ServiceHosts {
  QString primary;       // the API's primary host
  QString cdn;           // API and subscription mirror
  QString subscription;  // subscription downloads
  QString siteDomain;    // the public site: account pages, updates
};

// The hosts compiled into the build, lower-cased.
ServiceHosts builtInServiceHosts();

}  // namespace orvantis

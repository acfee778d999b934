#pragma once
// The service's hosts that links are trusted on, each a full authority: a host
// name, or host:port where the build says so (the dev build's loopback service).

#include <QString>

namespace orvantis::security {

struct ServiceHosts {
  QString subscription;  // subscription downloads
  QString cdn;           // API and subscription mirror
  QString siteDomain;    // the public site: account pages, updates
};

// The hosts compiled into the build, lower-cased.
ServiceHosts builtInServiceHosts();

}  // namespace orvantis::security

#pragma once
// Texts on their way to a log lose what would let a reader use someone's
// account: subscription links, bearer tokens and UUIDs.

#include <QString>

#include "app/core/foundation/service_hosts.h"

namespace orvantis {

// In this order: everything after "https://" + the subscription or CDN host
// becomes "/<redacted>"; a bearer token (with or without "Authorization:")
// becomes "<redacted>", the words before it stay; every UUID becomes "<redacted>".
QString redactSensitive(const QString& text, const ServiceHosts& hosts = builtInServiceHosts());

}  // namespace orvantis

#pragma once
// The networks a connection sends past the tunnel, worked out at every
// connect from the site list: networks as written, names looked up (IPv4
// only) with each address found as its /32.

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace orvantis::bypass {

struct BypassLookupLimits {
  int parallel = 8;
  std::chrono::milliseconds perName{4000};
  // Each becomes a route and a set element: more are left out.
  int maxNetworks = 256;
};

// Every IPv4 address of a name; empty when it has none.
using Ipv4Lookup = std::function<QCoro::Task<QStringList>(QString name)>;

// Sorted as text, without repeats. A name that does not resolve in time,
// and a stored entry that no longer reads, stay out of this connection only.
QCoro::Task<QStringList> resolveBypassNetworks(QStringList entries, Ipv4Lookup lookup, BypassLookupLimits limits = {});

// The system's resolver.
QCoro::Task<QStringList> lookUpIpv4Addresses(QString name);

}  // namespace orvantis::bypass

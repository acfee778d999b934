#pragma once
// From parsed entries to the catalogue: which servers this program offers
// and how they group by location.

#include <QString>

#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/foundation/service_hosts.h"
#include "app/core/share_links/share_link_entry.h"

namespace orvantis::catalogue {

// Of the hosts only the primary and the CDN count, compared by host alone and
// without case.
//
// The entries in order, without those on the CDN host, those labelled XHTTP
// (no core we run carries it) and the experimental ones (a name starting
// with "опыт").
std::vector<links::ShareLinkEntry> profilesForPlatform(const std::vector<links::ShareLinkEntry>& entries,
                                                       const ServiceHosts& hosts);

// Groups in the order their location first appears; in each, the normal
// options first, then the others, each part in subscription order. A plain
// VLESS server named "Германия" on the primary host is the central entry.
std::vector<ServerGroup> groupServers(const std::vector<links::ShareLinkEntry>& profiles, const ServiceHosts& hosts);

}  // namespace orvantis::catalogue

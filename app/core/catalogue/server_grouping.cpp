/*
 * Filters parsed entries down to the ones on offer and sorts them into location groups. Both steps
 * read the location, protocol and variant from the display name, with the link's scheme as the
 * fallback for the protocol. groupServers() does not filter, so its input should already have
 * passed through profilesForPlatform().
 */
#include "app/core/catalogue/server_grouping.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/core/catalogue/protocol_from_url.h"
#include "app/core/catalogue/server_name.h"

namespace orvantis::catalogue {
namespace {

// "example.org:443" gives "example.org" and "[2001:db8::1]:443" gives "2001:db8::1". A bracket
// that is never closed leaves the text unchanged.
QStringView hostOnly(QStringView host) {
  if (host.startsWith(u'[')) {
    const qsizetype end = host.indexOf(u']');
    return end < 0 ? host : host.mid(1, end - 1);
  }
  // More than one colon is a bare IPv6 address, not a port.
  return host.count(u':') == 1 ? host.left(host.indexOf(u':')) : host;
}

// Only the configured host loses its port; the entry's address is compared as it stands.
bool sameHost(const std::string& address, const QString& host) {
  return QString::fromStdString(address).compare(hostOnly(host), Qt::CaseInsensitive) == 0;
}

QString protocolOf(const links::ShareLinkEntry& entry, const SplitServerName& split) {
  return split.protocol ? *split.protocol : protocolFromUrl(QString::fromStdString(entry.url));
}

bool offered(const links::ShareLinkEntry& entry, const ServiceHosts& hosts) {
  if (sameHost(entry.address, hosts.cdn)) return false;
  const QString name = serverName(entry);
  if (protocolOf(entry, splitServerName(name)).toUpper() == u"XHTTP") return false;
  return !name.toLower().startsWith(u"опыт");
}

}  // namespace

std::vector<links::ShareLinkEntry> profilesForPlatform(const std::vector<links::ShareLinkEntry>& entries,
                                                       const ServiceHosts& hosts) {
  std::vector<links::ShareLinkEntry> kept;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
               [&](const links::ShareLinkEntry& entry) { return offered(entry, hosts); });
  return kept;
}

std::vector<ServerGroup> groupServers(const std::vector<links::ShareLinkEntry>& profiles, const ServiceHosts& hosts) {
  std::vector<std::pair<QString, std::vector<ServerOption>>> groups;
  // Maps a location to its position in `groups`. A position stays valid when the vector grows and
  // reallocates, which a pointer to an element would not.
  QHash<QString, std::size_t> groupIndex;
  for (const links::ShareLinkEntry& entry : profiles) {
    const SplitServerName split = splitServerName(serverName(entry));
    const QString protocol = protocolOf(entry, split);
    ServerVariant variant = split.variant;
    // A variant word in the name takes precedence, as only a normal variant is changed here. The
    // protocol must be exactly "VLESS", so an entry labelled "Reality" stays normal.
    if (variant == ServerVariant::normal && split.base.toLower() == u"германия" && protocol == u"VLESS" &&
        sameHost(entry.address, hosts.primary)) {
      variant = ServerVariant::central;
    }
    auto found = groupIndex.constFind(split.base);
    if (found == groupIndex.cend()) {
      // The size before the append is the index of the new group, so this must come before
      // emplace_back.
      found = groupIndex.insert(split.base, groups.size());
      groups.emplace_back(split.base, std::vector<ServerOption>{});
    }
    groups[*found].second.emplace_back(protocol, entry, variant);
  }

  std::vector<ServerGroup> result;
  result.reserve(groups.size());
  for (auto& [name, options] : groups) {
    // Stable on both sides: alternate A, normal B, legacy C, normal D become B, D, A, C. Path keys
    // number duplicates in this final order.
    std::stable_partition(options.begin(), options.end(),
                          [](const ServerOption& option) { return option.variant() == ServerVariant::normal; });
    result.emplace_back(std::move(name), std::move(options));
  }
  return result;
}

}  // namespace orvantis::catalogue

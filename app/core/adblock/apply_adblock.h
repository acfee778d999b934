#pragma once
// Puts ad blocking into a core configuration: the filter's names, less those
// allowed, go to a blackhole outbound by a routing rule placed after the
// rules that must keep priority, and the traffic inlets sniff the names.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/foundation/service_hosts.h"

namespace orvantis::adblock {

class AdBlockFilter;

inline constexpr char kAdBlockOutboundTag[] = "orvantis-adblock";

// The service's host names, never blocked: its hosts without a port and the
// connectivity check's host; addresses and other forms are left out.
std::vector<std::string> adBlockServiceNames(const ServiceHosts& hosts, std::string_view connectivityCheckUrl);
// The same for the hosts and the check address compiled into the build.
std::vector<std::string> builtInAdBlockServiceNames();

// Allowed are `serviceNames`, `exceptions` and every outbound's server
// address that is a host name, with all their subdomains. Returns the
// configuration indented by two spaces. Throws AdBlockFormatError for a
// configuration that is no JSON object, an outbound of ours that is not a
// blackhole, or names to block but no socks, http or tun inbound.
std::string applyAdBlock(std::string_view configText, const AdBlockFilter& filter,
                         const std::set<std::string>& exceptions,
                         const std::vector<std::string>& serviceNames = builtInAdBlockServiceNames());

}  // namespace orvantis::adblock

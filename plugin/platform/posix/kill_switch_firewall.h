#pragma once
// The Linux kill switch's firewall: one nftables table of the product's own
// whose output and forward policy is drop while it exists. What still
// leaves: loopback (the full tunnel hands its flows to the core there), the
// core's own marked packets, the servers' addresses and DHCP, so the lease
// holds. IPv6 leaves not at all. Dropped packets are counted, so a test (or
// the diagnostics) can tell that something tried to leave.
//
// The table is the kernel's: it outlives the program, a crash included,
// until Remove. Needs root; nft by absolute path, any exit but 0 is failure.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plugin/platform/ipv4_network.h"

namespace orvantis::platform {

inline constexpr char kKillSwitchTableName[] = "orvantis_killswitch";

// The servers the core may reach while armed: canonical IPv4 addresses
// separated by commas, or none at all for an empty text; nothing (a refusal)
// for anything else.
std::optional<std::vector<Ipv4Network>> ParseKillSwitchNodes(const std::string& nodes);

// The nftables script (exposed for tests and diagnostics).
std::string KillSwitchRuleset(const std::vector<Ipv4Network>& servers);

// Applies the block (replacing one in place); false when nft is missing or refused.
bool ApplyKillSwitchFirewall(const std::vector<Ipv4Network>& servers, const std::filesystem::path& workFolder);
// Removes the block; true when none is left.
bool RemoveKillSwitchFirewall();

}  // namespace orvantis::platform

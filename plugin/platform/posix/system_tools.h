#pragma once
// The system's network tools for the Linux tunnel and kill switch: found by
// absolute path only, run without a shell under a deadline, and any exit
// code but 0 (or a time-out) is failure. One nftables table each, applied as
// a script in one transaction and deleted whole.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plugin/platform/ipv4_network.h"
#include "plugin/platform/run_with_deadline.h"

namespace orvantis::platform {

std::optional<std::filesystem::path> NftTool();
std::optional<std::filesystem::path> IpTool();

CommandResult RunTool(const std::filesystem::path& program, std::vector<std::string> arguments);
bool Succeeded(const CommandResult& result);

// "0x…", as nftables and ip write marks.
std::string HexMark(std::uint32_t value);

// Runs `ruleset` through `nft -f` from a private file in `folder`, which is
// deleted afterwards.
CommandResult ApplyNftScript(const std::filesystem::path& nft, const std::filesystem::path& folder,
                             const std::string& ruleset);

// Deletes the inet table `name` when it is there; true when it is gone.
// False when the tables cannot be listed (no rights): it may still be there.
bool DeleteNftTable(const std::filesystem::path& nft, const std::string& name, CommandResult* failure = nullptr);

// An interval set refuses elements that overlap, and networks overlap only
// when one holds the other: only the widest are kept, as "a/p, b/q".
std::string IntervalSetElements(std::vector<Ipv4Network> networks);

}  // namespace orvantis::platform

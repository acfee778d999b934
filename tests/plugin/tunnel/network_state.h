#pragma once
// What the full-tunnel tests compare and guard: the network of the test's
// namespace as the system's tools print it, and whether that namespace is
// the machine's own (where these tests must never change anything).

#include <string>
#include <vector>

namespace orvantis::testing {

// What a system tool printed; a run that fails fails the test too.
std::string ToolOutput(const char* program, std::vector<std::string> arguments);

// Routes of every table, IPv6 routes, the policy rules and the whole
// nftables ruleset. What undoing a tunnel must give back, byte for byte.
std::string NetworkState();

// Whether the full tunnel's, and the kill switch's, nftables table is in place.
bool SteeringTableExists();
bool KillSwitchTableExists();

// True when this process shares the network namespace of the machine's
// init, or may: where init's cannot be read, any namespace but the one
// in_new_netns.sh made counts as the machine's.
bool InMachinesOwnNamespace();

inline constexpr char kOwnNamespaceRefusal[] =
    "this test changes routes and firewall rules: run it through in_new_netns.sh, never in the machine's own "
    "network namespace";

}  // namespace orvantis::testing

#pragma once
// Linux full tunnel: every TCP and UDP flow of the machine steered into the
// core's transparent inbound, and back.
//
// Applied as data, all at once: one nftables table of the product's own
// (a transaction through `nft -f`), one policy rule and one local route
// that deliver marked packets to the inbound (TPROXY). The core's own
// packets carry `kCoreMark` and pass untouched; the direct networks (the
// server's addresses, the bypass subnets, loopback, link-local, multicast)
// are never steered; IPv6 leaving the machine is refused while the tunnel is
// up, so nothing goes around it.
//
// An undo record is written before anything changes, so a crash leaves a
// note that `RemoveSteering` at the next start acts on. Needs root; the
// tools run by absolute path only, and any exit code but 0 is a failure.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/platform/ipv4_network.h"

namespace orvantis::platform {

// The core's outbound sockets set this mark (`sockopt.mark`).
inline constexpr std::uint32_t kCoreMark = 0x4f560002;
// Packets to steer carry this mark; the policy rule sends them to the table.
inline constexpr std::uint32_t kSteerMark = 0x4f560001;
inline constexpr std::uint32_t kSteerTable = 20310;
inline constexpr char kSteeringTableName[] = "orvantis_tunnel";

struct TunnelSteering {
  // The core's transparent inbound on 127.0.0.1.
  std::uint16_t inboundPort = 0;
  // Never steered, besides the ranges that must stay local.
  std::vector<Ipv4Network> direct;
};

enum class SteeringError {
  kNone,
  kInvalid,           // no inbound port
  kToolMissing,       // nft or ip is not installed
  kRecordUnwritable,  // the undo record could not be written: nothing was changed
  kToolFailed,        // nft or ip refused (rights, kernel modules); what was applied is undone
};

struct SteeringResult {
  SteeringError error = SteeringError::kNone;
  std::string detail;  // the tool's own words, for the diagnostics
};

// Root, and the system's nft and ip tools: what applying needs.
bool SteeringPossible();

// The nftables script for `steering` (exposed for tests and diagnostics).
std::string SteeringRuleset(const TunnelSteering& steering);

// Removes what an earlier run left (by its undo record) and applies `steering`.
SteeringResult ApplySteering(const TunnelSteering& steering, const std::filesystem::path& undoRecord);

// Removes the table, the rule and the route when the undo record says they
// may be there, then the record. Harmless without a record.
SteeringResult RemoveSteering(const std::filesystem::path& undoRecord);

}  // namespace orvantis::platform

#include "plugin/platform/posix/tunnel_steering.h"

#include <unistd.h>

#include <iterator>
#include <optional>

#include "plugin/platform/posix/atomic_file.h"
#include "plugin/platform/posix/system_tools.h"

namespace orvantis::platform {
namespace {

constexpr char kRecordText[] = "orvantis tunnel steering 1\n";

// Ranges that stay local whatever the tunnel: this network, loopback,
// link-local, multicast and the limited broadcast.
constexpr Ipv4Network kAlwaysDirect[] = {
    {.address = 0x00000000, .prefix = 8}, {.address = 0x7f000000, .prefix = 8},  {.address = 0xa9fe0000, .prefix = 16},
    {.address = 0xe0000000, .prefix = 4}, {.address = 0xffffffff, .prefix = 32},
};

// The rule and the route that hand marked packets to the local stack, where
// the prerouting chain's TPROXY gives them to the inbound.
std::vector<std::string> RuleArguments(const char* verb) {
  return {"-4", "rule", verb, "fwmark", HexMark(kSteerMark), "lookup", std::to_string(kSteerTable)};
}
std::vector<std::string> RouteArguments(const char* verb) {
  return {"-4", "route", verb, "local", "0.0.0.0/0", "dev", "lo", "table", std::to_string(kSteerTable)};
}

SteeringResult Failed(SteeringError error, const CommandResult& result) {
  return {error, result.timedOut ? std::string("timed out") : result.output};
}

}  // namespace

bool SteeringPossible() { return geteuid() == 0 && NftTool() && IpTool(); }

std::string SteeringRuleset(const TunnelSteering& steering) {
  std::vector<Ipv4Network> networks(std::begin(kAlwaysDirect), std::end(kAlwaysDirect));
  networks.insert(networks.end(), steering.direct.begin(), steering.direct.end());
  const std::string direct = IntervalSetElements(std::move(networks));
  const std::string port = std::to_string(steering.inboundPort);
  const std::string steer = HexMark(kSteerMark);
  // The table is deleted first so that applying twice replaces, never doubles.
  return std::string("table inet ") + kSteeringTableName + " {}\n" + "delete table inet " + kSteeringTableName + "\n" +
         "table inet " + kSteeringTableName + " {\n" + "  set direct { type ipv4_addr; flags interval; elements = { " +
         direct + " } }\n" + "  chain steer_out {\n" + "    type route hook output priority mangle; policy accept;\n" +
         "    oifname \"lo\" return\n" + "    meta mark " + HexMark(kCoreMark) + " return\n" +
         "    meta nfproto ipv4 ip daddr @direct return\n" +
         "    meta nfproto ipv4 meta l4proto { tcp, udp } meta mark set " + steer + "\n" + "  }\n" +
         "  chain steer_in {\n" + "    type filter hook prerouting priority mangle; policy accept;\n" +
         "    meta mark " + steer + " meta l4proto tcp tproxy ip to 127.0.0.1:" + port + " accept\n" +
         "    meta mark " + steer + " meta l4proto udp tproxy ip to 127.0.0.1:" + port + " accept\n" + "  }\n" +
         "  chain no_ipv6 {\n" + "    type filter hook output priority filter; policy accept;\n" +
         "    meta nfproto ipv6 oifname != \"lo\" reject\n" + "  }\n" + "}\n";
}

SteeringResult ApplySteering(const TunnelSteering& steering, const std::filesystem::path& undoRecord) {
  if (steering.inboundPort == 0) return {SteeringError::kInvalid, "no inbound port"};
  const std::optional<std::filesystem::path> nft = NftTool();
  const std::optional<std::filesystem::path> ip = IpTool();
  if (!nft || !ip) return {SteeringError::kToolMissing, !nft ? "nft" : "ip"};
  if (const SteeringResult leftovers = RemoveSteering(undoRecord); leftovers.error != SteeringError::kNone) {
    return leftovers;
  }
  // Written before the first change: a crash from here on is undone next time.
  if (!ReplaceFileContent(undoRecord, kRecordText, 0600)) return {SteeringError::kRecordUnwritable, {}};

  const CommandResult table = ApplyNftScript(*nft, undoRecord.parent_path(), SteeringRuleset(steering));
  if (!Succeeded(table)) {
    RemoveSteering(undoRecord);
    return Failed(SteeringError::kToolFailed, table);
  }
  for (auto arguments : {RuleArguments("add"), RouteArguments("add")}) {
    const CommandResult added = RunTool(*ip, arguments);
    if (!Succeeded(added)) {
      RemoveSteering(undoRecord);
      return Failed(SteeringError::kToolFailed, added);
    }
  }
  return {};
}

SteeringResult RemoveSteering(const std::filesystem::path& undoRecord) {
  std::error_code ignored;
  if (!std::filesystem::exists(undoRecord, ignored)) return {};
  const std::optional<std::filesystem::path> nft = NftTool();
  const std::optional<std::filesystem::path> ip = IpTool();
  if (!nft || !ip) return {SteeringError::kToolMissing, !nft ? "nft" : "ip"};
  // Each step may find nothing to remove (the crash came before it); the
  // record goes only once the table is surely gone.
  RunTool(*ip, RouteArguments("del"));
  for (int i = 0; i < 8 && Succeeded(RunTool(*ip, RuleArguments("del"))); ++i) {
  }
  if (CommandResult failure; !DeleteNftTable(*nft, kSteeringTableName, &failure)) {
    return Failed(SteeringError::kToolFailed, failure);
  }
  std::filesystem::remove(undoRecord, ignored);
  return {};
}

}  // namespace orvantis::platform
